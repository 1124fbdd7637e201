// schedule.cpp -- the row and frame lookups in the show schedule.
#include "show/schedule.h"

int schedule_find_row(float t)
{
    // Stops one row short so that row i + 1 always exists; a t at or past the last row's time
    // matches nothing.
    for (int i = 0; i < schedule_row_count - 1; ++i)
        if (show_schedule[i].time <= t && t < show_schedule[i + 1].time)
            return i;
    return -1;
}

float schedule_frame(int row, float t, const Animation* current)
{
    const ScheduleEntry& here = show_schedule[row];
    const ScheduleEntry& next = show_schedule[row + 1];
    // The share of the row's span already past, in double: rows at 10 and 20 with t 15 give 0.5.
    const float p = static_cast<float>((static_cast<double>(t) - here.time) /
                                       (static_cast<double>(next.time) - here.time));
    // From frame 0 toward a frame count of 40, p 0.5 gives frame 20.
    const double end = next.animation == here.animation ? static_cast<double>(next.frame)
                                                        : static_cast<double>(static_cast<float>(current->frame_count));
    return static_cast<float>(here.frame + (end - here.frame) * p);
}
