// passes.h -- the show's passes run headless at a steady rate, on a clock the renderer steps.
#pragma once
#include <cstdint>
#include <string>

#include "driver/demo.h"
#include "image/bitmap.h"

// Pass k of a run at `rate` passes per second comes at show time float(k / rate): the division
// in double precision, then rounded to a 32-bit float, as the live loop rounds its clock reading.
float pass_time(std::int64_t k, double rate);

// Sets SDL up with the dummy video driver (no window, no sound), opens the 800x600 display, loads
// the package's twelve animations and attaches the frame bitmap. 0 with a one-line message in
// *error on failure.
int show_open_headless(ShowState* show, const char* package_path, std::string* error);

// Shuts SDL down.
void show_close_headless();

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
// bitmap and the back surface's palette hold what the show displays at t. Targets that are grid
// times can follow each other in one run; any other target adds a pass of its own to the run.
void pass_run_to(PassRun* run, float t);

// The palette loaded in the back surface, as the pass left it.
void show_current_palette(Palette* out);
