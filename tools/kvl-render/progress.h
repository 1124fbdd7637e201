// progress.h -- a one-line progress bar on standard error, drawn only when it is a terminal.
#pragma once
#include <cstdint>

// Begins a bar for total steps under a short label. The bar shows the steps done per second;
// with show_rate given (the steps of one second of the show) also how many times real time that
// is.
void progress_start(const char* label, std::int64_t total, double show_rate = 0.0);

// Redraws the bar after done steps; cheap when nothing visible changes.
void progress_update(std::int64_t done);

// Ends the bar's line.
void progress_finish();
