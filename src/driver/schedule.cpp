// schedule.cpp -- the show schedule table and the row and frame lookups.
#include "driver/schedule.h"

const ScheduleEntry show_schedule[schedule_row_count] = {
    {0.0f, 0, 0.0f},     {11.0f, 0, 11.0f},   {19.0f, 1, 0.0f},    {21.0f, 1, 4.0f},
    {26.0f, 1, 10.0f},   {33.0f, 2, 0.0f},    {53.0f, 2, 23.0f},   {55.0f, 3, 0.0f},
    {71.0f, 3, 23.0f},   {73.0f, 4, 0.0f},    {87.0f, 4, 23.0f},   {89.0f, 5, 0.0f},
    {102.0f, 5, 23.0f},  {104.0f, 6, 0.0f},   {116.0f, 6, 23.0f},  {118.0f, 7, 0.0f},
    {128.0f, 7, 21.0f},  {130.0f, 8, 0.0f},   {140.0f, 8, 23.0f},  {142.0f, 9, 0.0f},
    {145.0f, 9, 7.0f},   {150.0f, 10, 0.0f},  {153.0f, 10, 4.0f},  {164.0f, 11, 0.0f},
    {165.0f, 11, 1.0f},  {170.0f, 12, 0.0f},
};

int schedule_find_row(float t)
{
    for (int i = 0; i < schedule_row_count - 1; ++i)
        if (show_schedule[i].time <= t && t < show_schedule[i + 1].time)
            return i;
    return -1;
}

float schedule_frame(int row, float t, const Animation* current)
{
    const ScheduleEntry& here = show_schedule[row];
    const ScheduleEntry& next = show_schedule[row + 1];
    const float p = static_cast<float>((static_cast<double>(t) - here.time) /
                                       (static_cast<double>(next.time) - here.time));
    const double end = next.animation == here.animation ? static_cast<double>(next.frame)
                                                        : static_cast<double>(static_cast<float>(current->frame_count));
    return static_cast<float>(here.frame + (end - here.frame) * p);
}
