// overlay.h -- kvl-play's text over the frame: where the preview stands, and why the package
// could not be reloaded.
#pragma once
#include <string>
#include <vector>

#include "anim/animation.h"
#include "image/bitmap.h"

struct OverlayState {
    double time;                // show time of the frame, seconds
    int    scene;               // the scene's place in show order, from 0
    int    scene_count;         // the scenes of the show
    std::string animation;      // the scene's animation entry
    float  frame;               // fractional frame of the animation drawn
    double passes_per_second;   // while playing
    bool   paused;
};

// The one line: "96.500 s  scene 6/12  baba4.ani  frame 13.27  812 passes/s" (or "paused").
std::string overlay_line(const OverlayState& state);

// Draws the lines at the top of the 800x600 frame: each on a strip of the palette's darkest
// colour, in its brightest, so they stand out from any scene while its palette is loaded. A line
// too long for the frame goes on over the next strips.
void overlay_draw(Bitmap* frame, const Palette& palette, const std::vector<std::string>& lines);
