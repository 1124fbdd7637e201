// rotate.h -- drawing a bitmap turned about its centre, nearest-neighbour, index 0 see-through.
#pragma once
#include "image/bitmap.h"

// Clears dst and draws src into it turned by angle (1/256 of a full turn per unit, positive
// clockwise on the screen) about src's centre. dst is a different bitmap, in this system of the
// same size as src. An angle of exactly 0 is an opaque centred copy. The angle must be finite.
void rotate_bitmap(Bitmap* dst, const Bitmap* src, float angle);

// rotate_bitmap(dst, src, angle) followed by the transparent copy of the whole of dst onto target
// with dst's top-left corner at (x, y) -- blit_bitmap(dst, target, 0, 0, x, y, dst->width,
// dst->height, 1) -- with the same result in dst and target; each row is copied as soon as it is
// finished, and only where it can hold anything but 0. target is neither dst nor src.
void rotate_bitmap_onto(Bitmap* dst, const Bitmap* src, float angle, Bitmap* target, int x, int y);
