// pass_run.h -- runs of the show's passes at a steady rate, on a clock the caller steps: how an
// offline renderer or a test page reaches what the show displays at a given moment.
#pragma once
#include <cstdint>

#include "show/show.h"

// A still of show time t follows the passes of a run at this rate before it.
constexpr double still_pass_rate = 60.0;

// Pass k of a run at `rate` passes per second comes at show time float(k / rate): the division
// in double precision, then rounded to a 32-bit float, as the live loop rounds its clock reading.
float pass_time(std::int64_t k, double rate);

// A run of passes from the start of the show, at `rate` passes per second.
struct PassRun {
    ShowState*   show;
    double       rate;
    std::int64_t next;            // index of the next pass on the rate's grid
    bool         draw_every_pass; // draw the passes that are not shown too, as the live loop does
};

// Starts a run at the beginning of the show: row 0, no animation drawn yet.
void pass_run_start(PassRun* run, ShowState* show, double rate, bool draw_every_pass);

// Runs every grid pass below t (undrawn unless draw_every_pass), then a drawn pass at exactly t;
// when t is itself the next grid time, that grid pass is the one at t. Afterwards the frame
// bitmap and the show's palette hold what the show displays at t. Targets that are grid
// times can follow each other in one run; any other target adds a pass of its own to the run.
void pass_run_to(PassRun* run, float t);

// pass_run_to with the pass at t left undrawn: the frame bitmap holds the cleared frame, the
// show's palette what the show displays at t. Returns the fractional frame at which the
// pass would draw the animation show->animations[show_current_animation(show)]; drawing
// that onto the cleared frame gives what pass_run_to gives.
float pass_run_to_undrawn(PassRun* run, float t);

// Leaves in the frame bitmap and in the show's palette exactly what a still of show time t (0 to
// the order's end) shows, as pass_run_to does in a run from 0, for a player that jumps about:
// only the passes from the start of t's scene are run, undrawn, then a drawn pass at t. The frame
// is presented as the passes present it (at a scene change, cleared).
void pass_run_show_at(ShowState* show, float t);
