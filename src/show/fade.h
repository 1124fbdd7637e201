// fade.h -- palette fades: an animation's palette scaled toward black, loaded for display.
#pragma once
#include <vector>

#include "anim/animation.h"
#include "image/bitmap.h"
#include "show/show_data.h"

// Sets *shown to the animation's palette with every component multiplied by factor (clamped to
// 0..1; NaN counts as 0) and truncated, and loads it into the display. The animation's own palette
// is not changed.
void set_faded_palette(float factor, const Animation* animation, Palette* shown);

// The fade windows (a running order's), in their order, for show time t in a pass whose row
// names animation index. Each window whose test holds loads the palette at its factor, through
// set_faded_palette into *shown; outside them nothing is loaded.
void apply_fades(const std::vector<FadeWindow>& fades, float t, int index, const Animation* animation, Palette* shown);
