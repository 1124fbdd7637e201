// rotate.cpp -- the rotated blit: the set-up of a turn, the span of each row that can show the
// picture, sampling in 16.16 fixed point; and the upright copy at angle 0.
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

// Along one source axis: for row j the position at column i is p0 + j * row_step + i * d, and the
// row's span must keep it within [min, max]. The first and last such i are floor divisions whose
// numerators change by a fixed amount per row.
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

// The rows of a turn's clipped bounding box from row j on: for each, the columns whose source
// position falls inside a box of the source (the box of its nonzero pixels, or one strip of its
// outline), the only ones that can show its pixels; and the source position of a column.
class BoxSpans {
public:
    BoxSpans(const RotateSetup& t, const PixelBox& box, std::int64_t j)
        : t_(t), j_(j),
          across_u_(t.u + j * t.duy, t.duy, t.dux, std::int64_t(box.left) << 16, (std::int64_t(box.right) << 16) - 1),
          across_v_(t.v + j * t.dvy, t.dvy, t.dvx, std::int64_t(box.top) << 16, (std::int64_t(box.bottom) << 16) - 1)
    {
    }

    // Narrows [lo, hi] to the current row's span (empty: lo > hi); then moves on to the next row.
    void narrow_and_advance(std::int64_t& lo, std::int64_t& hi)
    {
        across_u_.narrow_and_advance(lo, hi);
        across_v_.narrow_and_advance(lo, hi);
        ++j_;
    }

    // The source position of column i in the row just narrowed.
    std::uint32_t u_at(std::int64_t i) const { return std::uint32_t(t_.u + (j_ - 1) * t_.duy + i * t_.dux); }
    std::uint32_t v_at(std::int64_t i) const { return std::uint32_t(t_.v + (j_ - 1) * t_.dvy + i * t_.dvx); }

private:
    const RotateSetup& t_;
    std::int64_t j_;
    AxisLimits across_u_, across_v_;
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
// Four positions at a time: the whole column and row of each, both below 2^14 for a bitmap's
// sides, sit side by side in the 16-bit halves of a lane, and one multiply-add per lane makes
// column + row * width; the offsets leave the vector two at a time where a register holds two. A
// span's last part is the eight positions ending at its end, some of them written twice.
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
    // The four pixels at positions (u4, v4), lane by lane.
    const auto four = [&](__m128i u4, __m128i v4, std::uint8_t* out) {
        const __m128i at = _mm_madd_epi16(_mm_or_si128(_mm_srli_epi32(u4, 16), _mm_and_si128(v4, rows_half)), weights);
#if defined(__x86_64__)
        const auto low = std::uint64_t(_mm_cvtsi128_si64(at));
        const auto high = std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(at, at)));
        out[0] = pixels[std::uint32_t(low)];
        out[1] = pixels[low >> 32];
        out[2] = pixels[std::uint32_t(high)];
        out[3] = pixels[high >> 32];
#else
        alignas(16) std::uint32_t offsets[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets), at);
        out[0] = pixels[offsets[0]];
        out[1] = pixels[offsets[1]];
        out[2] = pixels[offsets[2]];
        out[3] = pixels[offsets[3]];
#endif
    };
    __m128i u4 = _mm_add_epi32(_mm_set1_epi32(int(u)), lane_u);
    __m128i v4 = _mm_add_epi32(_mm_set1_epi32(int(v)), lane_v);
    std::int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        four(u4, v4, d + i);
        u4 = _mm_add_epi32(u4, four_u);
        v4 = _mm_add_epi32(v4, four_v);
        four(u4, v4, d + i + 4);
        u4 = _mm_add_epi32(u4, four_u);
        v4 = _mm_add_epi32(v4, four_v);
    }
    if (i < n) {
        u4 = _mm_add_epi32(_mm_set1_epi32(int(u + std::uint32_t(n - 8) * su)), lane_u);
        v4 = _mm_add_epi32(_mm_set1_epi32(int(v + std::uint32_t(n - 8) * sv)), lane_v);
        four(u4, v4, d + n - 8);
        four(_mm_add_epi32(u4, four_u), _mm_add_epi32(v4, four_v), d + n - 4);
    }
}
#else
void sample_span(const std::uint8_t* pixels, std::int32_t width, std::int32_t, std::uint32_t u,
                 std::uint32_t v, std::int32_t du, std::int32_t dv, std::uint8_t* d, std::int64_t n)
{
    sample_plain(pixels, width, u, v, du, dv, d, n);
}
#endif

// sample_span laid over d where not 0: sampled a piece at a time into a buffer that stays in the
// first-level cache, then merged sixteen bytes at a time, which is quicker than merging as each
// pixel is fetched.
void sample_span_over(const std::uint8_t* pixels, std::int32_t width, std::int32_t height, std::uint32_t u,
                      std::uint32_t v, std::int32_t du, std::int32_t dv, std::uint8_t* d, std::int64_t n)
{
    constexpr std::int64_t piece = 512;
    std::uint8_t buffer[piece];
    for (std::int64_t i = 0; i < n; i += piece) {
        const std::int64_t m = std::min(piece, n - i);
        sample_span(pixels, width, height, u + std::uint32_t(i) * std::uint32_t(du), v + std::uint32_t(i) * std::uint32_t(dv),
                    du, dv, buffer, m);
        pixel_runs::copy_nonzero(buffer, d + i, m);
    }
}

// Rows j of a turn's clipped bounding box whose span can reach the box: mapped back to (i, j),
// the box's corners bound them, and a row more each way covers the rounding. [first, end).
void rows_reaching(const RotateSetup& t, const PixelBox& box, std::int64_t* first, std::int64_t* end)
{
    const double det = double(t.dux) * double(t.dvy) - double(t.dvx) * double(t.duy);
    if (det == 0.0) {
        *first = 0;
        *end = t.h;
        return;
    }
    double lo = 0, hi = 0;
    const std::int64_t us[2] = {std::int64_t(box.left) << 16, (std::int64_t(box.right) << 16) - 1};
    const std::int64_t vs[2] = {std::int64_t(box.top) << 16, (std::int64_t(box.bottom) << 16) - 1};
    for (int k = 0; k < 4; ++k) {
        const double du = double(us[k & 1] - t.u), dv = double(vs[k >> 1] - t.v);
        const double j = (double(t.dux) * dv - double(t.dvx) * du) / det;
        lo = k == 0 ? j : std::min(lo, j);
        hi = k == 0 ? j : std::max(hi, j);
    }
    *first = std::max<std::int64_t>(0, std::int64_t(std::floor(lo)) - 1);
    *end = std::min<std::int64_t>(t.h, std::int64_t(std::ceil(hi)) + 2);
}

// Angle 0 onto a target: the strips' rows that fall in target rows [first_row, end_row), laid
// over it where not 0.
void draw_upright_rows(const RotatePlacement& p, Bitmap* target, std::int64_t first_row, std::int64_t end_row)
{
    for (int s = 0; s < p.outline->strip_count; ++s) {
        const PixelBox& strip = p.outline->strips[s];
        const std::int64_t left = std::max<std::int64_t>(strip.left, -p.x);
        const std::int64_t right = std::min<std::int64_t>(strip.right, target->width - p.x);
        const std::int64_t top = std::max(first_row, p.y + strip.top);
        const std::int64_t bottom = std::min(end_row, p.y + strip.bottom);
        const std::int64_t px = p.outline->picture_x, py = p.outline->picture_y;
        for (std::int64_t r = top; left < right && r < bottom; ++r)
            pixel_runs::copy_nonzero(p.src->rows[r - p.y - py] + (left - px), target->rows[r] + p.x + left, right - left);
    }
}

} // namespace

RotateSetup rotate_setup(std::int32_t W, std::int32_t H, std::int32_t DW, std::int32_t DH, float angle)
{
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
    RotateSetup t;
    t.dux = static_cast<std::int32_t>(std::cos(-ad) * 65536);
    t.dvx = static_cast<std::int32_t>(std::sin(-ad) * 65536);
    t.duy = static_cast<std::int32_t>(std::cos(hp - ad) * 65536);
    t.dvy = static_cast<std::int32_t>(std::sin(hp - ad) * 65536);
    const std::int32_t ex = std::max(std::abs(static_cast<std::int32_t>(Rd * std::cos(ad + qp))),
                                     std::abs(static_cast<std::int32_t>(Rd * std::cos(ad - qp))));
    const std::int32_t ey = std::max(std::abs(static_cast<std::int32_t>(Rd * std::sin(ad + qp))),
                                     std::abs(static_cast<std::int32_t>(Rd * std::sin(ad - qp))));

    // The bounding box and its top-left source position, then clipped to the destination.
    // Positions are formed in 64 bits and wrapped, as 32-bit arithmetic would leave them.
    const std::int64_t X0 = ex - HW, Y0 = ey - HH;
    t.x0 = -X0;
    t.y0 = -Y0;
    t.w = W + 2 * X0;
    t.h = H + 2 * Y0;
    t.u = static_cast<std::int32_t>(U0 - t.dux * X0 - t.duy * Y0);
    t.v = static_cast<std::int32_t>(V0 - t.dvx * X0 - t.dvy * Y0);
    if (t.x0 < 0) {
        t.u = static_cast<std::int32_t>(t.u + t.dux * -t.x0);
        t.v = static_cast<std::int32_t>(t.v + t.dvx * -t.x0);
        t.w += t.x0;
        t.x0 = 0;
    }
    if (t.y0 < 0) {
        t.u = static_cast<std::int32_t>(t.u + t.duy * -t.y0);
        t.v = static_cast<std::int32_t>(t.v + t.dvy * -t.y0);
        t.h += t.y0;
        t.y0 = 0;
    }
    if (t.x0 + t.w > DW) t.w = DW - t.x0;
    if (t.y0 + t.h > DH) t.h = DH - t.y0;
    return t;
}

void rotate_bitmap(Bitmap* dst, const Bitmap* src, float angle)
{
    const std::int32_t W = src->width, H = src->height, DW = dst->width, DH = dst->height;
    std::uint8_t* const out = dst->pixels;

    if (angle == 0.0f) {
        // With equal sizes the centred copy covers dst whole.
        if (DW == W && DH == H) {
            std::memcpy(out, src->pixels, std::size_t(W) * std::size_t(H));
            return;
        }
        std::memset(out, 0, std::size_t(DW) * std::size_t(DH));
        blit_bitmap(src, dst, 0, 0, (DW - W) / 2, (DH - H) / 2, W, H, 0);
        return;
    }

    const RotateSetup t = rotate_setup(W, H, DW, DH, angle);
    const PixelBox box = bitmap_nonzero_box(src, PixelBox{0, 0, W, H});
    if (t.w <= 0 || t.h <= 0 || box.right <= box.left) {
        std::memset(out, 0, std::size_t(DW) * std::size_t(DH));
        return;
    }

    // Every destination pixel is written exactly once: inside a row's span with the source pixel
    // under it (a 0 there gives the same 0 as clearing), outside with 0.
    BoxSpans spans(t, box, 0);
    std::memset(out, 0, std::size_t(t.y0) * std::size_t(DW));
    for (std::int64_t j = 0; j < t.h; ++j) {
        std::uint8_t* const row = out + (t.y0 + j) * DW;
        std::int64_t lo = 0, hi = t.w - 1;
        spans.narrow_and_advance(lo, hi);
        if (lo > hi) {
            std::memset(row, 0, std::size_t(DW));
            continue;
        }
        const std::int64_t first = t.x0 + lo, last = t.x0 + hi;
        std::memset(row, 0, std::size_t(first));
        sample_span(src->pixels, W, H, spans.u_at(lo), spans.v_at(lo), t.dux, t.dvx, row + first,
                           last - first + 1);
        std::memset(row + last + 1, 0, std::size_t(DW - last - 1));
    }
    std::memset(out + (t.y0 + t.h) * DW, 0, std::size_t(DH - t.y0 - t.h) * std::size_t(DW));
}

RotateOutline rotate_outline_placed(const Bitmap* picture, std::int32_t width, std::int32_t height,
                                    std::int32_t x, std::int32_t y)
{
    RotateOutline o{};
    o.width = width;
    o.height = height;
    o.picture_x = x;
    o.picture_y = y;
    // Found in the picture, then moved into the square; an empty box stays {0, 0, 0, 0}.
    const auto moved = [x, y](PixelBox b) { return PixelBox{b.left + x, b.top + y, b.right + x, b.bottom + y}; };
    const PixelBox box = bitmap_nonzero_box(picture, PixelBox{0, 0, picture->width, picture->height});
    const std::int32_t rows = box.bottom - box.top;
    if (rows <= 0)
        return o;
    o.box = moved(box);
    const std::int32_t cuts = std::clamp(rows / rotate_strip_rows, 1, rotate_max_strips);
    for (std::int32_t k = 0; k < cuts; ++k) {
        const PixelBox window{box.left, box.top + rows * k / cuts, box.right, box.top + rows * (k + 1) / cuts};
        const PixelBox strip = bitmap_nonzero_box(picture, window);
        if (strip.right > strip.left)
            o.strips[o.strip_count++] = moved(strip);
    }
    return o;
}

RotatePlacement rotate_place(const Bitmap* src, const RotateOutline* outline, float angle, std::int64_t x,
                             std::int64_t y)
{
    RotatePlacement p{};
    p.src = src;
    p.outline = outline;
    p.turned = angle != 0.0f;
    p.x = x;
    p.y = y;
    p.top = p.bottom = y;
    if (outline->strip_count == 0)
        return p;
    if (p.turned) {
        p.turn = rotate_setup(outline->width, outline->height, outline->width, outline->height, angle);
        if (p.turn.w <= 0 || p.turn.h <= 0)
            return p;
    }
    for (int s = 0; s < outline->strip_count; ++s) {
        if (p.turned) {
            rows_reaching(p.turn, outline->strips[s], &p.strip_top[s], &p.strip_bottom[s]);
            p.strip_top[s] += y + p.turn.y0;
            p.strip_bottom[s] += y + p.turn.y0;
        } else {
            p.strip_top[s] = y + outline->strips[s].top;
            p.strip_bottom[s] = y + outline->strips[s].bottom;
        }
        p.top = s == 0 ? p.strip_top[s] : std::min(p.top, p.strip_top[s]);
        p.bottom = s == 0 ? p.strip_bottom[s] : std::max(p.bottom, p.strip_bottom[s]);
    }
    return p;
}

void rotate_draw_rows(const RotatePlacement& p, Bitmap* target, std::int64_t first_row, std::int64_t end_row)
{
    first_row = std::max({first_row, p.top, std::int64_t(0)});
    end_row = std::min({end_row, p.bottom, std::int64_t(target->height)});
    if (first_row >= end_row)
        return;
    if (!p.turned) {
        draw_upright_rows(p, target, first_row, end_row);
        return;
    }
    // Columns of the turn's bounding box that land inside the target.
    const RotateSetup& t = p.turn;
    const std::int64_t left = p.x + t.x0;
    const std::int64_t i_min = std::max<std::int64_t>(0, -left);
    const std::int64_t i_max = std::min<std::int64_t>(t.w - 1, target->width - 1 - left);
    if (i_min > i_max)
        return;
    // Each strip over the rows it can reach; the strips' spans in a row never overlap, as their
    // source rows do not. Positions in the square become positions in the picture, which holds
    // every strip.
    const std::uint32_t u_shift = std::uint32_t(p.outline->picture_x) << 16;
    const std::uint32_t v_shift = std::uint32_t(p.outline->picture_y) << 16;
    for (int s = 0; s < p.outline->strip_count; ++s) {
        const std::int64_t top = std::max(first_row, p.strip_top[s]);
        const std::int64_t bottom = std::min(end_row, p.strip_bottom[s]);
        if (top >= bottom)
            continue;
        BoxSpans spans(t, p.outline->strips[s], top - p.y - t.y0);
        for (std::int64_t r = top; r < bottom; ++r) {
            std::int64_t lo = i_min, hi = i_max;
            spans.narrow_and_advance(lo, hi);
            if (lo <= hi)
                sample_span_over(p.src->pixels, p.src->width, p.src->height, spans.u_at(lo) - u_shift,
                                 spans.v_at(lo) - v_shift, t.dux, t.dvx, target->rows[r] + left + lo, hi - lo + 1);
        }
    }
}
