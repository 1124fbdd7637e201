// blit.cpp -- clipped rectangle copy between bitmaps, opaque or with index 0 see-through.
#include "image/blit.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t high1 = 0x8080808080808080ull;

// 0xFF in every byte lane of v that is not 0, 0x00 in the others. Adding 0x7F to the low seven
// bits of a lane sets its top bit exactly when those bits are not all 0 and never carries into
// the next lane; or-ing v adds lanes whose own top bit is set.
inline std::uint64_t nonzero_lanes(std::uint64_t v)
{
    const std::uint64_t tops = (((v & low7) + low7) | v) & high1;
    return (tops >> 7) * 0xFF;
}

using Lanes = std::uint8_t __attribute__((vector_size(16)));

// Stores every nonzero byte of s[0..n) into d, leaving d alone under the zeros. Sixteen bytes at
// a time without a branch: a lane keeps its old byte exactly where the source lane is 0 (and
// takes the source lane, which is then the 0 itself, or-ed in), since rows of a turned sprite
// switch between empty, full and mixed too often for a test per block to pay.
void copy_nonzero(const std::uint8_t* s, std::uint8_t* d, int n)
{
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        Lanes sv, dv;
        std::memcpy(&sv, s + i, 16);
        std::memcpy(&dv, d + i, 16);
        dv = (dv & reinterpret_cast<Lanes>(sv == 0)) | sv;
        std::memcpy(d + i, &dv, 16);
    }
    for (; i + 8 <= n; i += 8) {
        std::uint64_t sv, dv;
        std::memcpy(&sv, s + i, 8);
        std::memcpy(&dv, d + i, 8);
        const std::uint64_t mask = nonzero_lanes(sv);
        dv = (dv & ~mask) | sv;
        std::memcpy(d + i, &dv, 8);
    }
    for (; i < n; ++i)
        if (s[i] != 0)
            d[i] = s[i];
}

} // namespace

int blit_bitmap(const Bitmap* src, Bitmap* dst, int src_x, int src_y, int dst_x, int dst_y,
                int width, int height, int transparent)
{
    const std::int64_t sw = src->width, sh = src->height, dw = dst->width, dh = dst->height;
    // 64-bit so that starts and sizes anywhere in the int range clip without overflow.
    std::int64_t sx = src_x, sy = src_y, dx = dst_x, dy = dst_y, w = width, h = height;

    if (sx > sw || sy > sh || dx > dw || dy > dh)
        return 0;

    // The starts move together and only the right and bottom edges cut the size.
    if (sx < 0) { dx -= sx; sx = 0; }
    if (sy < 0) { dy -= sy; sy = 0; }
    if (dx < 0) { sx -= dx; dx = 0; }
    if (dy < 0) { sy -= dy; dy = 0; }
    if (sx + w > sw) w = sw - sx;
    if (sy + h > sh) h = sh - sy;
    if (dx + w > dw) w = dw - dx;
    if (dy + h > dh) h = dh - dy;

    if (sx > sw || sy > sh || dx > dw || dy > dh)
        return 0;
    if (w <= 0 || h <= 0)
        return 1;

    const int n = static_cast<int>(w);
    for (std::int64_t j = 0; j < h; ++j) {
        const std::uint8_t* s = src->rows[sy + j] + sx;
        std::uint8_t* d = dst->pixels + (dy + j) * dw + dx;
        if (!transparent)
            std::memcpy(d, s, static_cast<std::size_t>(n));
        else
            copy_nonzero(s, d, n);
    }
    return 1;
}
