// fade.h -- palette fades: loading an animation's palette scaled toward black.
#pragma once
#include "anim/animation.h"

// Loads the animation's palette with every component multiplied by factor (clamped to 0..1; NaN
// counts as 0) and truncated, into the screen surface and then the back surface. The animation's
// own palette is not changed.
void set_faded_palette(float factor, const Animation* animation);

// The show's fade windows (show_fades), in their order, for show time t in a pass whose schedule
// row names animation index. Each window whose test holds loads the palette at its factor;
// outside them nothing is loaded.
void apply_fades(float t, int index, const Animation* animation);
