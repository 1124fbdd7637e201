// render.h -- drawing one animation at a fractional frame into a bitmap.
#pragma once
#include "anim/animation.h"
#include "image/bitmap.h"

// Draws every object visible in frame trunc(frame) (clamped into 0..frame_count-1), each placed
// and turned by its track evaluated at frame itself, in slot order, index 0 see-through, over
// what target holds. An animation with no frames draws nothing. An object whose evaluated x or
// y has no 32-bit integer value (not a number, infinite or beyond the range) or whose angle is
// not finite -- values only a damaged file gives -- is not drawn.
void draw_animation(Animation* animation, Bitmap* target, float frame);
