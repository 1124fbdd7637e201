// clock.cpp -- the show clock over the platform's monotonic counter.
#include "driver/clock.h"

#include <cstdint>

#include "platform/platform.h"

namespace {
// Written once by clock_start, read by every clock_seconds.
struct ClockState {
    std::int64_t frequency = 0;
    double       frequency_real = 0.0;
    std::int64_t start = 0;
};
ClockState g_clock;
}

void clock_start()
{
    g_clock.frequency = platform_counter_frequency();
    g_clock.start = platform_counter();
    g_clock.frequency_real = static_cast<double>(g_clock.frequency);
}

double clock_seconds()
{
    const std::int64_t elapsed = platform_counter() - g_clock.start;
    return static_cast<double>(elapsed) / g_clock.frequency_real;
}
