// render.h -- drawing one animation at a fractional frame into a bitmap, alone or in bands of
// rows shared with helper threads.
#pragma once
#include "anim/animation.h"
#include "image/bitmap.h"

// Draws every object visible in frame trunc(frame) (clamped into 0..frame_count-1), each placed
// and turned by its track evaluated at frame itself, in slot order, index 0 see-through, over
// what target holds. An animation with no frames draws nothing. An object whose evaluated x or
// y has no 32-bit integer value (not a number, infinite or beyond the range) or whose angle is
// not finite -- values only a damaged file gives -- is not drawn. Reads each object's picture and
// outline; writes nothing but target.
void draw_animation(Animation* animation, Bitmap* target, float frame);

// draw_animation on the calling thread alone, never in bands, with placements of its own: any
// number of threads may draw at once, the same animation too, each into a target of its own,
// while the helpers run or not. Each calling thread keeps some 60 KB for its placements from its
// first call until it ends.
void draw_animation_alone(Animation* animation, Bitmap* target, float frame);

// Starts the helper threads, one fewer than the processor's cores and at most 3, unless they
// run already. While they run, a drawing large enough to pay for it is cut into bands of rows
// that the calling thread and the helpers draw at the same time, each band with every object
// in slot order, so the pixels are those of drawing alone. draw_animation must then be called
// from one thread at a time, and a process made by fork has no helpers: stop them before
// forking a process that draws. Returns the number of helpers running; 0 (threads cannot be
// made, one core, or a build without threads) leaves the drawing on the calling thread. Makes
// its threads here and nowhere else.
int render_start_helpers();

// Stops the helpers and waits for them to end; drawing stays on the calling thread. Also done
// when the process exits normally.
void render_stop_helpers();
