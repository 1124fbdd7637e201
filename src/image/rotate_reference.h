// rotate_reference.h -- the rotated blit as a plain per-pixel loop; the yardstick that tests and
// benchmarks hold rotate_bitmap to (same pixels, and how much faster).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "image/bitmap.h"
#include "image/blit.h"

// Clears dst and draws src turned by angle, visiting every pixel of the turned square's bounding
// box and testing each source position; the output rotate_bitmap must reproduce exactly.
inline void rotate_bitmap_reference(Bitmap* dst, const Bitmap* src, float angle)
{
    // Clears every pixel first, so only nonzero source pixels reach dst below and the rest of the
    // box stays 0.
    const std::int32_t W = src->width, H = src->height, DW = dst->width, DH = dst->height;
    std::memset(dst->pixels, 0, std::size_t(DW) * std::size_t(DH));
    if (angle == 0.0f) {
        // The centring offsets are halves of the size difference: a 64-wide source in a 64-wide
        // dst lands at x 0.
        blit_bitmap(src, dst, 0, 0, (DW - W) / 2, (DH - H) / 2, W, H, 0);
        return;
    }
    // Converts the angle to radians at 1/256 of a turn per unit, and rounds it and R to float
    // before widening to double; those roundings are part of the exact output.
    const float a = static_cast<float>(angle * 0.02454369260617026);
    const float R = static_cast<float>(W * 0.7071067811865476);
    const std::int32_t HW = W / 2, HH = H / 2;
    const double qp = 0.7853981633974483, hp = 1.5707963267948966;
    const double ad = a, Rd = R;

    // Start position and per-step vectors in 16.16 fixed point; each cast truncates toward zero.
    const std::int32_t U0 = static_cast<std::int32_t>((HW - std::cos(qp - ad) * Rd) * 65536);
    const std::int32_t V0 = static_cast<std::int32_t>((HH - std::sin(qp - ad) * Rd) * 65536);
    const std::int32_t dux = static_cast<std::int32_t>(std::cos(-ad) * 65536);
    const std::int32_t dvx = static_cast<std::int32_t>(std::sin(-ad) * 65536);
    const std::int32_t duy = static_cast<std::int32_t>(std::cos(hp - ad) * 65536);
    const std::int32_t dvy = static_cast<std::int32_t>(std::sin(hp - ad) * 65536);
    // ex and ey are the turned box's half-extents, each truncated before abs and max.
    const std::int32_t ex = std::max(std::abs(static_cast<std::int32_t>(Rd * std::cos(ad + qp))),
                                     std::abs(static_cast<std::int32_t>(Rd * std::cos(ad - qp))));
    const std::int32_t ey = std::max(std::abs(static_cast<std::int32_t>(Rd * std::sin(ad + qp))),
                                     std::abs(static_cast<std::int32_t>(Rd * std::sin(ad - qp))));

    const std::int32_t X0 = ex - HW, Y0 = ey - HH;
    std::int32_t x0 = -X0, y0 = -Y0, w = W + 2 * X0, h = H + 2 * Y0;
    // Moves the start position back X0 columns and Y0 rows to the box's top-left corner.
    std::int32_t U = U0 - dux * X0 - duy * Y0;
    std::int32_t V = V0 - dvx * X0 - dvy * Y0;

    // Clipping the left or top edge first advances u and v by the skipped columns or rows: x0 = -5
    // adds 5 * dux to U, leaves w 5 smaller and sets x0 to 0.
    if (x0 < 0) { U += dux * -x0; V += dvx * -x0; w += x0; x0 = 0; }
    if (y0 < 0) { U += duy * -y0; V += dvy * -y0; h += y0; y0 = 0; }
    if (x0 + w > DW) w = DW - x0;
    if (y0 + h > DH) h = DH - y0;
    if (w <= 0 || h <= 0)
        return;

    std::int32_t row_u = U, row_v = V;
    for (std::int32_t j = 0; j < h; ++j) {
        std::int32_t u = row_u, v = row_v;
        for (std::int32_t i = 0; i < w; ++i) {
            // The arithmetic shift floors, so a position of -0.5 gives -1 and fails the bounds
            // test instead of sampling column 0.
            const std::int32_t sx = u >> 16, sy = v >> 16;
            if (sx >= 0 && sx < W && sy >= 0 && sy < H && src->rows[sy][sx] != 0)
                dst->rows[y0 + j][x0 + i] = src->rows[sy][sx];
            u += dux;
            v += dvx;
        }
        // Each row restarts from row_u and row_v, one row vector further on.
        row_u += duy;
        row_v += dvy;
    }
}
