// rotate.cpp -- nearest-neighbour rotated blit with 16.16 fixed-point source stepping.
#include "image/rotate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "image/blit.h"

namespace {

// Source columns [left, right) and rows [top, bottom) outside which every pixel is 0.
struct Box {
    std::int32_t left, top, right, bottom;
};

bool all_zero(const std::uint8_t* p, std::int32_t n)
{
    std::int32_t i = 0;
    std::uint64_t acc = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, p + i, 8);
        acc |= v;
    }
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

// The smallest box holding every nonzero pixel; empty (right 0) when there is none. Rows between
// the first and last busy ones are scanned from each end only up to the columns already known
// busy, eight bytes at a time; in a little-endian word the lowest busy byte is the first column.
Box nonzero_box(const Bitmap* src)
{
    const std::int32_t W = src->width, H = src->height;
    Box b{W, 0, 0, H};
    while (b.top < H && all_zero(src->rows[b.top], W))
        ++b.top;
    if (b.top == H)
        return Box{0, 0, 0, 0};
    while (all_zero(src->rows[b.bottom - 1], W))
        --b.bottom;
    for (std::int32_t y = b.top; y < b.bottom; ++y) {
        const std::uint8_t* row = src->rows[y];
        std::int32_t x = 0;
        for (; x + 8 <= b.left; x += 8)
            if (const std::uint64_t v = load_word(row + x)) {
                b.left = x + __builtin_ctzll(v) / 8;
                break;
            }
        for (; x < b.left; ++x)
            if (row[x] != 0)
                b.left = x;
        x = W;
        for (; x - 8 >= b.right; x -= 8)
            if (const std::uint64_t v = load_word(row + x - 8)) {
                b.right = x - __builtin_clzll(v) / 8;
                break;
            }
        for (; x > b.right; --x)
            if (row[x - 1] != 0)
                b.right = x;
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

// Writes n source pixels along a span: uv holds v << 32 | u in 16.16 fixed point, every position
// inside the source.
void sample_span(std::uint8_t* const* rows, std::uint64_t uv, std::uint64_t step, std::uint8_t* d,
                 std::int64_t n)
{
    const auto at = [rows](std::uint64_t p) { return rows[p >> 48][std::uint32_t(p) >> 16]; };
    const std::uint64_t step2 = 2 * step, step3 = 3 * step, step4 = 4 * step;
    for (; n >= 4; n -= 4, d += 4, uv += step4) {
        d[0] = at(uv);
        d[1] = at(uv + step);
        d[2] = at(uv + step2);
        d[3] = at(uv + step3);
    }
    for (; n > 0; --n, ++d, uv += step)
        *d = at(uv);
}

} // namespace

void rotate_bitmap(Bitmap* dst, const Bitmap* src, float angle)
{
    const std::int32_t W = src->width, H = src->height, DW = dst->width, DH = dst->height;
    std::uint8_t* const out = dst->pixels;

    if (angle == 0.0f) {
        std::memset(out, 0, std::size_t(DW) * std::size_t(DH));
        blit_bitmap(src, dst, 0, 0, (DW - W) / 2, (DH - H) / 2, W, H, 0);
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

    const Box box = nonzero_box(src);
    if (w <= 0 || h <= 0 || box.right == 0) {
        std::memset(out, 0, std::size_t(DW) * std::size_t(DH));
        return;
    }

    // Every destination pixel is written exactly once: inside a row's span with the source pixel
    // under it (a 0 there gives the same 0 as clearing), outside with 0. The span holds exactly
    // the columns whose source position falls in the nonzero box, so its loop needs no tests.
    const std::int64_t umin = std::int64_t(box.left) << 16, umax = (std::int64_t(box.right) << 16) - 1;
    const std::int64_t vmin = std::int64_t(box.top) << 16, vmax = (std::int64_t(box.bottom) << 16) - 1;
    AxisLimits across_u(U, duy, dux, umin, umax), across_v(V, dvy, dvx, vmin, vmax);
    // Inside a span u and v are at least 0 and below 2^31, so both ride in one 64-bit word
    // (v in the high half) and one addition steps them together without a carry between them.
    const std::uint64_t step = (std::uint64_t(std::int64_t(dvx)) << 32) + std::uint64_t(std::int64_t(dux));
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
        const std::uint64_t u = std::uint32_t(uj + lo * dux), v = std::uint32_t(vj + lo * dvx);
        sample_span(src->rows, (v << 32) | u, step, row + first, last - first + 1);
        std::memset(row + last + 1, 0, std::size_t(DW - last - 1));
    }
    std::memset(out + (y0 + h) * DW, 0, std::size_t(DH - y0 - h) * std::size_t(DW));
}
