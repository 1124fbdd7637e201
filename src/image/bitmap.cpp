// bitmap.cpp -- creation and release of indexed bitmaps, and the box of their nonzero pixels.
#include "image/bitmap.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using Block = std::uint8_t __attribute__((vector_size(16)));

bool block_zero(Block v)
{
    std::uint64_t w[2];
    std::memcpy(w, &v, 16);
    return (w[0] | w[1]) == 0;
}

bool all_zero(const std::uint8_t* p, std::int32_t n)
{
    std::int32_t i = 0;
    for (; i + 64 <= n; i += 64) {
        Block a, b, c, d;
        std::memcpy(&a, p + i, 16);
        std::memcpy(&b, p + i + 16, 16);
        std::memcpy(&c, p + i + 32, 16);
        std::memcpy(&d, p + i + 48, 16);
        if (!block_zero(a | b | c | d))
            return false;
    }
    std::uint8_t acc = 0;
    for (; i < n; ++i)
        acc |= p[i];
    return acc == 0;
}

std::uint64_t load_word(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Whether p[0..n) holds a byte that is not 0; n may be 0 or less. Blocks of sixteen, the last one
// ending at the end and overlapping the one before, so no byte loop runs for n of 8 and more.
bool any_nonzero(const std::uint8_t* p, std::int32_t n)
{
    if (n >= 16) {
        Block acc{}, v;
        for (std::int32_t i = 0; i + 16 <= n; i += 16) {
            std::memcpy(&v, p + i, 16);
            acc |= v;
        }
        std::memcpy(&v, p + n - 16, 16);
        return !block_zero(acc | v);
    }
    if (n >= 8)
        return (load_word(p) | load_word(p + n - 8)) != 0;
    std::uint8_t acc = 0;
    for (std::int32_t i = 0; i < n; ++i)
        acc |= p[i];
    return acc != 0;
}

#if defined(__SSE2__)
// One bit per byte of p[0..16), set where the byte is not 0; bit k is byte k.
unsigned busy_lanes(const std::uint8_t* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) & 0xFFFFu;
}
#endif

} // namespace

namespace {

// bitmap_create and bitmap_create_unset: own pixels cleared or not.
Bitmap* create(std::int32_t width, std::int32_t height, std::uint8_t* pixels, bool clear)
{
    if (width < 1 || height < 1 || width > bitmap_max_side || height > bitmap_max_side)
        return nullptr;
    const std::size_t record = offsetof(Bitmap, rows) + sizeof(std::uint8_t*) * std::size_t(height);
    auto* bitmap = static_cast<Bitmap*>(std::calloc(1, record));
    if (!bitmap)
        return nullptr;
    const std::size_t size = std::size_t(width) * std::size_t(height);
    if (!pixels) {
        pixels = static_cast<std::uint8_t*>(clear ? std::calloc(size, 1) : std::malloc(size));
        if (!pixels) {
            std::free(bitmap);
            return nullptr;
        }
    } else {
        std::memset(pixels, 0, size);
    }
    bitmap->width = width;
    bitmap->height = height;
    bitmap->pixels = pixels;
    bitmap->rows[0] = pixels;
    for (std::int32_t r = 1; r < height; ++r)
        bitmap->rows[r] = bitmap->rows[r - 1] + width;
    return bitmap;
}

}  // namespace

Bitmap* bitmap_create(std::int32_t width, std::int32_t height, std::uint8_t* pixels)
{
    return create(width, height, pixels, true);
}

Bitmap* bitmap_create_unset(std::int32_t width, std::int32_t height)
{
    return create(width, height, nullptr, false);
}

void bitmap_free(Bitmap* bitmap)
{
    if (!bitmap)
        return;
    std::free(bitmap->pixels);
    std::free(bitmap);
}

PixelBox bitmap_nonzero_box(const Bitmap* bitmap, const PixelBox& window)
{
    const std::int32_t n = window.right - window.left;
    PixelBox b{window.right, window.top, window.left, window.bottom};
    while (b.top < window.bottom && all_zero(bitmap->rows[b.top] + window.left, n))
        ++b.top;
    if (b.top == window.bottom)
        return PixelBox{0, 0, 0, 0};
    while (all_zero(bitmap->rows[b.bottom - 1] + window.left, n))
        --b.bottom;
    // Most rows add nothing to the box: their margins outside it are tested whole first, and
    // only a row that widens the box is searched, sixteen or eight bytes at a time; in a
    // little-endian word the lowest busy byte is the first column.
    for (std::int32_t y = b.top; y < b.bottom; ++y) {
        const std::uint8_t* row = bitmap->rows[y];
        if (any_nonzero(row + window.left, b.left - window.left)) {
            std::int32_t x = window.left;
#if defined(__SSE2__)
            for (; x + 16 <= b.left; x += 16)
                if (const unsigned busy = busy_lanes(row + x)) {
                    b.left = x + __builtin_ctz(busy);
                    break;
                }
#endif
            for (; x + 8 <= b.left; x += 8)
                if (const std::uint64_t v = load_word(row + x)) {
                    b.left = x + __builtin_ctzll(v) / 8;
                    break;
                }
            for (; x < b.left; ++x)
                if (row[x] != 0)
                    b.left = x;
        }
        if (any_nonzero(row + b.right, window.right - b.right)) {
            std::int32_t x = window.right;
#if defined(__SSE2__)
            for (; x - 16 >= b.right; x -= 16)
                if (const unsigned busy = busy_lanes(row + x - 16)) {
                    b.right = x + 16 - __builtin_clz(busy);
                    break;
                }
#endif
            for (; x - 8 >= b.right; x -= 8)
                if (const std::uint64_t v = load_word(row + x - 8)) {
                    b.right = x - __builtin_clzll(v) / 8;
                    break;
                }
            for (; x > b.right; --x)
                if (row[x - 1] != 0)
                    b.right = x;
        }
    }
    return b;
}
