// blit.h -- the clipped rectangle copy between bitmaps, opaque or with index 0 see-through.
#pragma once
#include "image/bitmap.h"

// Copies width x height pixels from (src_x, src_y) in src to (dst_x, dst_y) in dst, clipped
// against both bitmaps; src and dst are different bitmaps. transparent nonzero: source bytes of
// 0 leave the destination unchanged. 0 when the rectangle is rejected (a start beyond a bitmap's
// width or height, before or after clipping), nothing written; 1 otherwise, also when clipping
// leaves nothing to copy.
int blit_bitmap(const Bitmap* src, Bitmap* dst, int src_x, int src_y, int dst_x, int dst_y,
                int width, int height, int transparent);
