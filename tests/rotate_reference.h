// rotate_reference.h -- the rotated blit as a plain per-pixel loop over the set-up that
// rotate_bitmap uses; the yardstick that tests and benchmarks hold the rotation to (same pixels,
// and how much faster). And the outline of a picture that is a square of its own, as tests and
// benchmarks turn one.
#pragma once
#include <cstdint>
#include <cstring>

#include "image/bitmap.h"
#include "image/blit.h"
#include "image/rotate.h"

// Clears dst and draws src turned by angle, visiting every pixel of the turned square's bounding
// box and testing each source position; the output rotate_bitmap must reproduce exactly.
inline void rotate_bitmap_reference(Bitmap* dst, const Bitmap* src, float angle)
{
    const std::int32_t W = src->width, H = src->height, DW = dst->width, DH = dst->height;
    std::memset(dst->pixels, 0, std::size_t(DW) * std::size_t(DH));
    if (angle == 0.0f) {
        blit_bitmap(src, dst, 0, 0, (DW - W) / 2, (DH - H) / 2, W, H, 0);
        return;
    }
    const RotateSetup t = rotate_setup(W, H, DW, DH, angle);
    for (std::int64_t j = 0; j < t.h; ++j)
        for (std::int64_t i = 0; i < t.w; ++i) {
            // Positions wrap as 32-bit values do.
            const auto u = std::int32_t(std::uint32_t(t.u) + std::uint32_t(i * t.dux + j * t.duy));
            const auto v = std::int32_t(std::uint32_t(t.v) + std::uint32_t(i * t.dvx + j * t.dvy));
            const std::int32_t sx = u >> 16, sy = v >> 16;
            if (sx >= 0 && sx < W && sy >= 0 && sy < H && src->rows[sy][sx] != 0)
                dst->rows[t.y0 + j][t.x0 + i] = src->rows[sy][sx];
        }
}

// The outline of src as a square of its own: src is the picture, at (0, 0).
inline RotateOutline square_outline(const Bitmap* src)
{
    return rotate_outline_placed(src, src->width, src->height, 0, 0);
}
