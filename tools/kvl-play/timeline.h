// timeline.h -- kvl-play's show time over the package's running order: scenes by name, scene
// changes and times on a millisecond grid. Bringing the show to a moment is the core's
// (show/pass_run.h: pass_run_show_at).
#pragma once
#include <string>

#include "show/running_order.h"

// The first scene of the animation whose entry is name, with or without ".ani", in any letter
// case (an index into running_order_scenes); -1 when no scene plays it.
int timeline_scene_by_name(const RunningOrder& order, const std::string& name);

// The animations the scenes play, as timeline_scene_by_name takes them (without ".ani"), each once
// in show order, separated by spaces.
std::string timeline_scene_names(const RunningOrder& order);

// The scene playing at show time t (an index into running_order_scenes), t clamped to the show
// (0 to the order's end).
int timeline_scene_at(const RunningOrder& order, double t);

// The first scene change after t; -1 when no scene follows.
double timeline_next_change(const RunningOrder& order, double t);

// The last scene change more than `grace` seconds before t (so that a key pressed again while the
// show plays goes on back instead of staying at the scene just begun); 0 when there is none.
double timeline_previous_change(const RunningOrder& order, double t, double grace);

// t on the grid of whole milliseconds, clamped to the show (0 to the order's end): the time the
// preview shows, written in three decimals, is the very time a still of it takes.
double timeline_snap(const RunningOrder& order, double t);
