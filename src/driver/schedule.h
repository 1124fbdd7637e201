// schedule.h -- the show schedule: which animation and which fractional frame at each moment.
#pragma once
#include <cstdint>

#include "anim/animation.h"

struct ScheduleEntry {
    float        time;        // show time in seconds at which the row begins
    std::int32_t animation;   // index into the show's animation table (12 in the end marker)
    float        frame;       // frame of that animation at the row's time
};

constexpr int schedule_row_count = 26;   // rows 0-24 can be current; row 25 closes row 24
extern const ScheduleEntry show_schedule[schedule_row_count];

// The current row (0-24) for show time t: the row whose time is at most t and whose successor's
// time is above t. -1 when there is none (t negative, NaN, or 170 and more); the caller then keeps
// its previous row.
int schedule_find_row(float t);

// The fractional frame of the row's animation (current) at show time t: linear from the row's
// frame toward the next row's frame (same animation) or toward current's frame count.
float schedule_frame(int row, float t, const Animation* current);
