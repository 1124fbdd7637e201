// passes.h -- the show opened for the renderer, on the memory display; its passes run on
// show/pass_run.h.
#pragma once
#include <string>

#include "show/pass_run.h"
#include "show/show.h"

// Opens the show of the package at package_path as every front end opens it (show_open), without
// a soundtrack, on the memory display, which shows nothing: the frame and the palette that
// the passes leave are in show. 0 with a one-line message in *error on failure.
int render_open_show(ShowState* show, const std::string& package_path, std::string* error);

// Ends what render_open_show started.
void render_close_show(ShowState* show);
