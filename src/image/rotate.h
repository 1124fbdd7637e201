// rotate.h -- drawing a bitmap turned about its centre, nearest-neighbour, index 0 see-through.
#pragma once
#include <cstdint>

#include "image/bitmap.h"

// How a turn of a width x height source by a nonzero angle covers a dest_width x dest_height
// destination: the turned square's bounding box, clipped to the destination, is columns
// [x0, x0 + w) and rows [y0, y0 + h) (nothing when w or h is 0 or less); its pixel (x0 + i,
// y0 + j) takes the source pixel under the 16.16 fixed-point position (u + i * dux + j * duy,
// v + i * dvx + j * dvy), worked out in 32-bit arithmetic that wraps, or 0 when that position
// lies outside the source.
struct RotateSetup {
    std::int32_t u, v;
    std::int32_t dux, dvx;   // one column to the right
    std::int32_t duy, dvy;   // one row down
    std::int64_t x0, y0, w, h;
};

// The set-up of a turn by angle (1/256 of a full turn per unit, positive clockwise on the screen;
// finite and not 0). Every rounding of it is part of the picture.
RotateSetup rotate_setup(std::int32_t width, std::int32_t height, std::int32_t dest_width,
                         std::int32_t dest_height, float angle);

// Clears dst and draws src into it turned by angle about src's centre. dst is a different bitmap,
// in this system of the same size as src. An angle of exactly 0 is an opaque centred copy. The
// angle must be finite.
void rotate_bitmap(Bitmap* dst, const Bitmap* src, float angle);

// What turning a picture needs to know of its pixels, found once: the box of its nonzero pixels
// cut into strips of rows, each strip narrowed to the nonzero pixels of its own rows, so that a
// turn samples little beyond the picture. Every nonzero pixel lies in exactly one strip.
constexpr int rotate_max_strips = 8;
constexpr int rotate_strip_rows = 48;   // a box is cut into strips of at least this many rows

struct RotateOutline {
    PixelBox     box;                          // the whole picture's; empty when all is 0
    std::int32_t strip_count;
    PixelBox     strips[rotate_max_strips];    // disjoint rows, top to bottom, none empty
};

RotateOutline rotate_outline(const Bitmap* src);

// A picture placed on a target: what rotate_bitmap(square, src, angle) leaves in a square of
// src's size, laid over the target with the square's top-left corner at (x, y), index 0
// see-through. Made once by rotate_place, drawn by rotate_draw_rows, possibly in several parts.
struct RotatePlacement {
    const Bitmap*        src;
    const RotateOutline* outline;      // src's, kept by the caller while the placement is used
    bool                 turned;       // false at angle 0: an upright copy of the strips
    RotateSetup          turn;         // when turned
    std::int64_t         x, y;
    std::int64_t         top, bottom;  // target rows [top, bottom) that it can change
    std::int64_t         strip_top[rotate_max_strips], strip_bottom[rotate_max_strips];   // the same per strip
};

// Places src (whose outline is *outline, from rotate_outline) turned by angle (finite) with its
// square's top-left corner at (x, y). Reads nothing but src's size and the outline.
RotatePlacement rotate_place(const Bitmap* src, const RotateOutline* outline, float angle, std::int64_t x,
                             std::int64_t y);

// Draws the placed picture onto rows [first_row, end_row) of target (a bitmap other than the
// source), clipped to it; other rows are left alone. Drawing every row once, in any number of
// parts, gives the same pixels as drawing them all at once.
void rotate_draw_rows(const RotatePlacement& placement, Bitmap* target, std::int64_t first_row,
                      std::int64_t end_row);
