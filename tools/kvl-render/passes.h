// passes.h -- the show set up headless for the renderer, whose passes run on driver/pass_run.h.
#pragma once
#include <cstdint>
#include <string>

#include "driver/demo.h"
#include "driver/pass_run.h"
#include "image/bitmap.h"

// Sets SDL up with the dummy video driver (no window, no sound), opens the 800x600 display, loads
// the package's twelve animations and attaches the frame bitmap. 0 with a one-line message in
// *error on failure.
int show_open_headless(ShowState* show, const char* package_path, std::string* error);

// Shuts SDL down.
void show_close_headless();

// The palette loaded in the back surface, as the pass left it.
void show_current_palette(Palette* out);
