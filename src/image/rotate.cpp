// rotate.cpp -- nearest-neighbour rotated blit with 16.16 fixed-point source stepping.
#include "image/rotate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "image/blit.h"
#include "image/pixel_runs.h"

namespace {

// Source columns [left, right) and rows [top, bottom) outside which every pixel is 0.
struct Box {
    std::int32_t left, top, right, bottom;
};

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

// The smallest box holding every nonzero pixel of src inside the window (a box of src); empty
// (right <= left) when there is none.
Box nonzero_box(const Bitmap* src, Box window)
{
    const std::int32_t n = window.right - window.left;
    Box b{window.right, window.top, window.left, window.bottom};
    while (b.top < window.bottom && all_zero(src->rows[b.top] + window.left, n))
        ++b.top;
    if (b.top == window.bottom)
        return Box{0, 0, 0, 0};
    while (all_zero(src->rows[b.bottom - 1] + window.left, n))
        --b.bottom;
    // Most rows add nothing to the box: their margins outside it are tested whole first, and
    // only a row that widens the box is searched, sixteen or eight bytes at a time; in a
    // little-endian word the lowest busy byte is the first column.
    for (std::int32_t y = b.top; y < b.bottom; ++y) {
        const std::uint8_t* row = src->rows[y];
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

std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// floor((a0 + j * delta) / d) for j = 0, 1, 2, ..., with d > 0: divided once, then carried from
// one j to the next as quotient and remainder, exactly and without a division.
struct FloorSteps {
    std::int64_t q, r, d, dq, dr;

    FloorSteps(std::int64_t a0, std::int64_t delta, std::int64_t divisor)
        : q(floor_div(a0, divisor)), r(a0 - q * divisor), d(divisor), dq(floor_div(delta, divisor)),
          dr(delta - dq * divisor)
    {
    }

    void next()
    {
        r += dr;
        const bool carry = r >= d;      // taken in no steady pattern: kept free of a branch
        r -= carry ? d : 0;
        q += dq + carry;
    }
};

// Along one source axis: for destination row j the position at the bbox's column i is
// p0 + j * row_step + i * d, and the row's span must keep it within [min, max]. The first and
// last such i are floor divisions whose numerators change by a fixed amount per row.
class AxisLimits {
public:
    AxisLimits(std::int64_t p0, std::int64_t row_step, std::int64_t d, std::int64_t min, std::int64_t max)
        : p_(p0), row_step_(row_step), min_(min), max_(max), moving_(d != 0),
          first_((p0 - (d > 0 ? min : max)) * sign(d), row_step * sign(d), moving_ ? d * sign(d) : 1),
          last_(((d > 0 ? max : min) - p0) * sign(d), -row_step * sign(d), moving_ ? d * sign(d) : 1)
    {
    }

    // Narrows [lo, hi] to this row's columns inside the limits; then moves on to the next row.
    void narrow_and_advance(std::int64_t& lo, std::int64_t& hi)
    {
        if (!moving_) {
            if (p_ < min_ || p_ > max_)
                hi = lo - 1;
            p_ += row_step_;
            return;
        }
        lo = std::max(lo, -first_.q);
        hi = std::min(hi, last_.q);
        first_.next();
        last_.next();
    }

private:
    static std::int64_t sign(std::int64_t d) { return d < 0 ? -1 : 1; }

    std::int64_t p_, row_step_, min_, max_;
    bool moving_;
    FloorSteps first_, last_;
};

// Writes n source pixels along a span, from source position (u, v) in 16.16 fixed point stepping
// (du, dv); every position lies inside the source (width x height), whose rows are width bytes
// apart.
void sample_plain(const std::uint8_t* pixels, std::int32_t width, std::uint32_t u, std::uint32_t v,
                  std::int32_t du, std::int32_t dv, std::uint8_t* d, std::int64_t n)
{
    for (std::int64_t i = 0; i < n; ++i, u += std::uint32_t(du), v += std::uint32_t(dv))
        d[i] = pixels[std::int64_t(v >> 16) * width + (u >> 16)];
}

#if defined(__SSE2__)
// Eight positions at a time: the whole column and row of each, both below 2^14 for a bitmap's
// sides, sit side by side in the 16-bit halves of a lane, and one multiply-add per lane makes
// column + row * width. A span's last part is the eight positions ending at its end, some of
// them written twice.
void sample_span(const std::uint8_t* pixels, std::int32_t width, std::int32_t height, std::uint32_t u,
                 std::uint32_t v, std::int32_t du, std::int32_t dv, std::uint8_t* d, std::int64_t n)
{
    if (n < 8 || width > bitmap_max_side || height > bitmap_max_side) {
        sample_plain(pixels, width, u, v, du, dv, d, n);
        return;
    }
    const std::uint32_t su = std::uint32_t(du), sv = std::uint32_t(dv);
    const __m128i lane_u = _mm_setr_epi32(0, int(su), int(2 * su), int(3 * su));
    const __m128i lane_v = _mm_setr_epi32(0, int(sv), int(2 * sv), int(3 * sv));
    const __m128i four_u = _mm_set1_epi32(int(4 * su)), four_v = _mm_set1_epi32(int(4 * sv));
    const __m128i rows_half = _mm_set1_epi32(int(0xFFFF0000u));
    const __m128i weights = _mm_set1_epi32((width << 16) | 1);
    alignas(16) std::int32_t at[8];
    // The eight pixels from position (u0, v0) on.
    const auto eight = [&](std::uint32_t u0, std::uint32_t v0, std::uint8_t* out) {
        const __m128i u4 = _mm_add_epi32(_mm_set1_epi32(int(u0)), lane_u);
        const __m128i v4 = _mm_add_epi32(_mm_set1_epi32(int(v0)), lane_v);
        const __m128i u8 = _mm_add_epi32(u4, four_u), v8 = _mm_add_epi32(v4, four_v);
        const __m128i a = _mm_madd_epi16(_mm_or_si128(_mm_srli_epi32(u4, 16), _mm_and_si128(v4, rows_half)), weights);
        const __m128i b = _mm_madd_epi16(_mm_or_si128(_mm_srli_epi32(u8, 16), _mm_and_si128(v8, rows_half)), weights);
        _mm_store_si128(reinterpret_cast<__m128i*>(at), a);
        _mm_store_si128(reinterpret_cast<__m128i*>(at + 4), b);
        out[0] = pixels[at[0]];
        out[1] = pixels[at[1]];
        out[2] = pixels[at[2]];
        out[3] = pixels[at[3]];
        out[4] = pixels[at[4]];
        out[5] = pixels[at[5]];
        out[6] = pixels[at[6]];
        out[7] = pixels[at[7]];
    };
    std::int64_t i = 0;
    for (; i + 8 <= n; i += 8)
        eight(u + std::uint32_t(i) * su, v + std::uint32_t(i) * sv, d + i);
    if (i < n)
        eight(u + std::uint32_t(n - 8) * su, v + std::uint32_t(n - 8) * sv, d + n - 8);
}
#else
void sample_span(const std::uint8_t* pixels, std::int32_t width, std::int32_t, std::uint32_t u,
                 std::uint32_t v, std::int32_t du, std::int32_t dv, std::uint8_t* d, std::int64_t n)
{
    sample_plain(pixels, width, u, v, du, dv, d, n);
}
#endif

// Where the finished rows of a rotation are also copied, index 0 see-through: the target, and
// the target position of the rotation's top-left pixel.
struct Landing {
    Bitmap* target;
    std::int64_t x, y;
};

// Copies columns [first, last] of row `r` of the rotation (the only columns that can hold
// anything but 0) onto the landing's target, clipped to it.
void land_row(const Landing& at, std::int64_t r, const std::uint8_t* row, std::int64_t first, std::int64_t last)
{
    const std::int64_t ty = at.y + r;
    if (ty < 0 || ty >= at.target->height)
        return;
    first = std::max(first, -at.x);
    last = std::min(last, at.target->width - 1 - at.x);
    if (first > last)
        return;
    pixel_runs::copy_nonzero(row + first, at.target->rows[ty] + at.x + first, last - first + 1);
}

// The rotation, and with a landing, the copy of each of its rows onto the landing's target as
// soon as the row is finished and still at hand.
void rotate(Bitmap* dst, const Bitmap* src, float angle, const Landing* landing)
{
    const std::int32_t W = src->width, H = src->height, DW = dst->width, DH = dst->height;
    std::uint8_t* const out = dst->pixels;

    if (angle == 0.0f) {
        // With equal sizes the centred copy covers dst whole: dst becomes src, and only the
        // rows and columns of src's nonzero box land.
        if (DW == W && DH == H) {
            std::memcpy(out, src->pixels, std::size_t(W) * std::size_t(H));
            if (!landing)
                return;
            // Only the part that lands inside the target is looked at.
            const Bitmap* t = landing->target;
            const Box window{std::int32_t(std::clamp<std::int64_t>(-landing->x, 0, W)),
                             std::int32_t(std::clamp<std::int64_t>(-landing->y, 0, H)),
                             std::int32_t(std::clamp<std::int64_t>(t->width - landing->x, 0, W)),
                             std::int32_t(std::clamp<std::int64_t>(t->height - landing->y, 0, H))};
            if (window.right <= window.left || window.bottom <= window.top)
                return;
            const Box box = nonzero_box(src, window);
            for (std::int32_t j = box.top; j < box.bottom; ++j)
                land_row(*landing, j, out + std::int64_t(j) * W, box.left, box.right - 1);
            return;
        }
        std::memset(out, 0, std::size_t(DW) * std::size_t(DH));
        blit_bitmap(src, dst, 0, 0, (DW - W) / 2, (DH - H) / 2, W, H, 0);
        if (landing)
            blit_bitmap(dst, landing->target, 0, 0, int(landing->x), int(landing->y), DW, DH, 1);
        return;
    }

    // The angle and the half diagonal pass through 32-bit floats, and each step is truncated,
    // so a quarter turn steps 65535 rather than 65536; the expressions are kept in this form
    // because the rounding of each one is part of the picture.
    const float a = static_cast<float>(angle * 0.02454369260617026);
    const float R = static_cast<float>(W * 0.7071067811865476);
    const std::int32_t HW = W / 2, HH = H / 2;
    const double qp = 0.7853981633974483, hp = 1.5707963267948966;
    const double ad = a, Rd = R;

    const std::int32_t U0 = static_cast<std::int32_t>((HW - std::cos(qp - ad) * Rd) * 65536);
    const std::int32_t V0 = static_cast<std::int32_t>((HH - std::sin(qp - ad) * Rd) * 65536);
    const std::int32_t dux = static_cast<std::int32_t>(std::cos(-ad) * 65536);
    const std::int32_t dvx = static_cast<std::int32_t>(std::sin(-ad) * 65536);
    const std::int32_t duy = static_cast<std::int32_t>(std::cos(hp - ad) * 65536);
    const std::int32_t dvy = static_cast<std::int32_t>(std::sin(hp - ad) * 65536);
    const std::int32_t ex = std::max(std::abs(static_cast<std::int32_t>(Rd * std::cos(ad + qp))),
                                     std::abs(static_cast<std::int32_t>(Rd * std::cos(ad - qp))));
    const std::int32_t ey = std::max(std::abs(static_cast<std::int32_t>(Rd * std::sin(ad + qp))),
                                     std::abs(static_cast<std::int32_t>(Rd * std::sin(ad - qp))));

    // Bounding box and its top-left source position, then clipped to dst. Positions are 32-bit
    // 16.16 values; they are formed in 64 bits and wrapped, as 32-bit arithmetic would leave them.
    const std::int64_t X0 = ex - HW, Y0 = ey - HH;
    std::int64_t x0 = -X0, y0 = -Y0, w = W + 2 * X0, h = H + 2 * Y0;
    std::int32_t U = static_cast<std::int32_t>(U0 - dux * X0 - duy * Y0);
    std::int32_t V = static_cast<std::int32_t>(V0 - dvx * X0 - dvy * Y0);
    if (x0 < 0) {
        U = static_cast<std::int32_t>(U + dux * -x0);
        V = static_cast<std::int32_t>(V + dvx * -x0);
        w += x0;
        x0 = 0;
    }
    if (y0 < 0) {
        U = static_cast<std::int32_t>(U + duy * -y0);
        V = static_cast<std::int32_t>(V + dvy * -y0);
        h += y0;
        y0 = 0;
    }
    if (x0 + w > DW) w = DW - x0;
    if (y0 + h > DH) h = DH - y0;

    const Box box = nonzero_box(src, Box{0, 0, W, H});
    if (w <= 0 || h <= 0 || box.right <= box.left) {
        std::memset(out, 0, std::size_t(DW) * std::size_t(DH));
        return;
    }

    // Every destination pixel is written exactly once: inside a row's span with the source pixel
    // under it (a 0 there gives the same 0 as clearing), outside with 0. The span holds exactly
    // the columns whose source position falls in the nonzero box, so its loop needs no tests.
    const std::int64_t umin = std::int64_t(box.left) << 16, umax = (std::int64_t(box.right) << 16) - 1;
    const std::int64_t vmin = std::int64_t(box.top) << 16, vmax = (std::int64_t(box.bottom) << 16) - 1;
    AxisLimits across_u(U, duy, dux, umin, umax), across_v(V, dvy, dvx, vmin, vmax);
    std::memset(out, 0, std::size_t(y0) * std::size_t(DW));
    for (std::int64_t j = 0; j < h; ++j) {
        std::uint8_t* const row = out + (y0 + j) * DW;
        const std::int32_t uj = static_cast<std::int32_t>(U + j * duy);
        const std::int32_t vj = static_cast<std::int32_t>(V + j * dvy);
        std::int64_t lo = 0, hi = w - 1;
        across_u.narrow_and_advance(lo, hi);
        across_v.narrow_and_advance(lo, hi);
        if (lo > hi) {
            std::memset(row, 0, std::size_t(DW));
            continue;
        }
        const std::int64_t first = x0 + lo, last = x0 + hi;
        std::memset(row, 0, std::size_t(first));
        sample_span(src->pixels, W, H, std::uint32_t(uj + lo * dux), std::uint32_t(vj + lo * dvx), dux, dvx,
                    row + first, last - first + 1);
        std::memset(row + last + 1, 0, std::size_t(DW - last - 1));
        if (landing)
            land_row(*landing, y0 + j, row, first, last);
    }
    std::memset(out + (y0 + h) * DW, 0, std::size_t(DH - y0 - h) * std::size_t(DW));
}

} // namespace

void rotate_bitmap(Bitmap* dst, const Bitmap* src, float angle)
{
    rotate(dst, src, angle, nullptr);
}

void rotate_bitmap_onto(Bitmap* dst, const Bitmap* src, float angle, Bitmap* target, int x, int y)
{
    const Landing landing{target, x, y};
    rotate(dst, src, angle, &landing);
}
