// render.h -- drawing one animation at a fractional frame into a bitmap.
#pragma once
#include "anim/animation.h"
#include "image/bitmap.h"

// Draws every object visible in frame trunc(frame) (clamped into 0..frame_count-1), each placed
// and turned by its track evaluated at frame itself, in slot order, index 0 see-through, over
// what target holds. An animation with no frames draws nothing.
void draw_animation(Animation* animation, Bitmap* target, float frame);
