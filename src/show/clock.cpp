// clock.cpp -- the show clock over the platform's monotonic counter.
#include "show/clock.h"

#include <cstdint>

#include "platform/platform.h"

namespace {
// Written once by clock_start, read by every clock_seconds.
struct ClockState {
    double       frequency = 0.0;   // counts per second
    std::int64_t start = 0;
};
ClockState g_clock;
}

void clock_start()
{
    const std::int64_t frequency = platform_counter_frequency();
    g_clock.start = platform_counter();
    g_clock.frequency = static_cast<double>(frequency);
}

double clock_seconds()
{
    const std::int64_t elapsed = platform_counter() - g_clock.start;
    return static_cast<double>(elapsed) / g_clock.frequency;
}
