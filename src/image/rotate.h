// rotate.h -- drawing a bitmap turned about its centre, nearest-neighbour, index 0 see-through.
#pragma once
#include "image/bitmap.h"

// Clears dst and draws src into it turned by angle (1/256 of a full turn per unit, positive
// clockwise on the screen) about src's centre. dst is a different bitmap, in this system of the
// same size as src. An angle of exactly 0 is an opaque centred copy. The angle must be finite.
void rotate_bitmap(Bitmap* dst, const Bitmap* src, float angle);
