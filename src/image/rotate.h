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

// What turning a square needs to know of its pixels, found once: its size, where in it the
// picture that holds its pixels lies (every pixel outside that picture is 0), and the box of its
// nonzero pixels cut into strips of rows, each strip narrowed to the nonzero pixels of its own
// rows, so that a turn samples little beyond the picture. Every nonzero pixel lies in exactly one
// strip. Only the picture is kept in memory, never the square's empty margins.
constexpr int rotate_max_strips = 8;
constexpr int rotate_strip_rows = 48;   // a box is cut into strips of at least this many rows

struct RotateOutline {
    std::int32_t width, height;                // the square's
    std::int32_t picture_x, picture_y;         // the picture's top-left corner in the square
    PixelBox     box;                          // in the square; empty when all is 0
    std::int32_t strip_count;
    PixelBox     strips[rotate_max_strips];    // disjoint rows, top to bottom, none empty
};

// The outline of a width x height square that holds picture with its top-left corner at (x, y)
// (the picture lies wholly inside the square) and 0 everywhere else.
RotateOutline rotate_outline_placed(const Bitmap* picture, std::int32_t width, std::int32_t height,
                                    std::int32_t x, std::int32_t y);

// A square placed on a target: what rotate_bitmap(square, square, angle) leaves in a bitmap of
// the square's size, laid over the target with its top-left corner at (x, y), index 0
// see-through. Made once by rotate_place, drawn by rotate_draw_rows, possibly in several parts.
struct RotatePlacement {
    const Bitmap*        src;          // the picture that holds the square's pixels
    const RotateOutline* outline;      // the square's, kept by the caller while the placement is used
    bool                 turned;       // false at angle 0: an upright copy of the strips
    RotateSetup          turn;         // when turned
    std::int64_t         x, y;
    std::int64_t         top, bottom;  // target rows [top, bottom) that it can change
    std::int64_t         strip_top[rotate_max_strips], strip_bottom[rotate_max_strips];   // the same per strip
};

// Places the square of *outline (from rotate_outline or rotate_outline_placed of picture src)
// turned by angle (finite) with its top-left corner at (x, y). Reads nothing but the outline.
RotatePlacement rotate_place(const Bitmap* src, const RotateOutline* outline, float angle, std::int64_t x,
                             std::int64_t y);

// Draws the placed square onto rows [first_row, end_row) of target (a bitmap other than the
// source), clipped to it; other rows are left alone. Drawing every row once, in any number of
// parts, gives the same pixels as drawing them all at once. Reads src's pixels inside the
// outline's strips only.
void rotate_draw_rows(const RotatePlacement& placement, Bitmap* target, std::int64_t first_row,
                      std::int64_t end_row);
