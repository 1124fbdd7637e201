// scene_draw.h -- the drawing of one pass at each scene's busiest moment, timed the same way by a
// native program and by the browser build, so that one run can set the two side by side.
#pragma once
#include <string>

#include "show/show.h"

struct SceneMoment {
    int       scene;
    float     t;       // show time, on the 60-a-second grid
    float     frame;   // the scene's fractional frame at t
    long long area;    // pixels of the squares of its visible objects
};

// The moment of each scene, within its schedule span, whose visible objects' squares cover the
// most pixels (the earliest of equals): the pass that turns and copies the most.
void scene_busiest_moments(const ShowState* show, SceneMoment out[show_animation_count]);

// Microseconds of one pass's drawing at the moment -- the frame cleared, the scene drawn -- as the
// median of `rounds` batches of passes, each batch lasting 20 ms or more.
double scene_draw_microseconds(ShowState* show, const SceneMoment& moment, int rounds);

// Every scene's busiest moment and its drawing time, as a JSON array of objects with the fields
// scene, name, t, frame, area and us. show holds the loaded animations and a frame to draw in.
std::string scene_draw_report(ShowState* show, int rounds);
