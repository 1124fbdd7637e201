// timeline.h -- kvl-play's show time: scenes by name, scene changes and times on a millisecond
// grid. Bringing the show to a moment is the core's (show/pass_run.h: pass_run_show_at).
#pragma once
#include <string>

#include "show/show.h"

// The scene (its animation's index) whose animation entry is name, with or without ".ani", in
// any letter case; -1 when there is none.
int timeline_scene_by_name(const std::string& name);

// Every scene's name as timeline_scene_by_name takes it, in show order, separated by spaces.
std::string timeline_scene_names();

// The scene playing at show time t, which is clamped to the show (0 to show_end_time).
int timeline_scene_at(double t);

// The first scene change after t; -1 when no scene follows.
double timeline_next_change(double t);

// The last scene change more than `grace` seconds before t (so that a key pressed again while the
// show plays goes on back instead of staying at the scene just begun); 0 when there is none.
double timeline_previous_change(double t, double grace);

// t on the grid of whole milliseconds, clamped to the show: the time the preview shows, written
// in three decimals, is the very time a still of it takes.
double timeline_snap(double t);

