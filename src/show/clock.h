// clock.h -- the show clock: seconds since the show started, from the monotonic counter.
#pragma once

// Takes the counter's frequency and the start reading. Called once, right after the music starts.
void clock_start();

// Seconds elapsed since clock_start, as a double; the caller keeps it as a 32-bit float.
double clock_seconds();
