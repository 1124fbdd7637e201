// show_data.h -- the show's built-in data: its twelve animations, the schedule that ties them to
// the show time, and the palette fade windows. Plain constants with no library behind them, so the
// tools that make or check media use the very table the show plays.
#pragma once
#include <cstdint>
#include <string_view>

constexpr int show_animation_count = 12;

// Package entries of the show's animations, in load order: the schedule's animation index. Each
// keeps its pictures in a folder named after the entry without ".ani".
inline constexpr const char* show_animation_names[show_animation_count] = {
    "fanclub.ani", "buchty.ani", "baba1.ani",   "baba2.ani",   "baba3.ani", "baba4.ani",
    "baba56.ani",  "nugeta.ani", "baba7.ani",   "formule.ani", "konec.ani", "roruve.ani",
};

// The folder of animation `index`'s pictures: its entry name without ".ani".
constexpr std::string_view show_animation_folder(int index)
{
    const std::string_view name = show_animation_names[index];
    return name.substr(0, name.size() - 4);
}

struct ScheduleEntry {
    float        time;        // show time in seconds at which the row begins
    std::int32_t animation;   // index into the show's animation table (12 in the end marker)
    float        frame;       // frame of that animation at the row's time
};

// From `time` on, the row's animation runs linearly from `frame` toward the next row's frame (same
// animation) or toward its frame count (next row of another animation). Times strictly ascend; the
// rows of one animation stand together, in index order. Rows 0-24 can be current; row 25 only
// closes row 24, and its animation 12 names no animation.
constexpr int schedule_row_count = 26;
inline constexpr ScheduleEntry show_schedule[schedule_row_count] = {
    {0.0f, 0, 0.0f},     {11.0f, 0, 11.0f},   {19.0f, 1, 0.0f},    {21.0f, 1, 4.0f},
    {26.0f, 1, 10.0f},   {33.0f, 2, 0.0f},    {53.0f, 2, 23.0f},   {55.0f, 3, 0.0f},
    {71.0f, 3, 23.0f},   {73.0f, 4, 0.0f},    {87.0f, 4, 23.0f},   {89.0f, 5, 0.0f},
    {102.0f, 5, 23.0f},  {104.0f, 6, 0.0f},   {116.0f, 6, 23.0f},  {118.0f, 7, 0.0f},
    {128.0f, 7, 21.0f},  {130.0f, 8, 0.0f},   {140.0f, 8, 23.0f},  {142.0f, 9, 0.0f},
    {145.0f, 9, 7.0f},   {150.0f, 10, 0.0f},  {153.0f, 10, 4.0f},  {164.0f, 11, 0.0f},
    {165.0f, 11, 1.0f},  {170.0f, 12, 0.0f},
};

constexpr float show_end_time = 169.95f;   // the last pass drawn has a show time of at most this

// The largest frame a schedule row names for animation `index`: the animation needs more frames.
constexpr int show_largest_scheduled_frame(int index)
{
    float largest = 0.0f;
    for (const ScheduleEntry& r : show_schedule)
        if (r.animation == index && r.frame > largest) largest = r.frame;
    return static_cast<int>(largest);
}

// The show time at which animation `index` becomes current (its first row), and the time at which
// the next animation takes over (the row after its last).
constexpr float show_scene_start(int index)
{
    for (const ScheduleEntry& r : show_schedule)
        if (r.animation == index) return r.time;
    return 0.0f;
}

constexpr float show_scene_end(int index)
{
    for (int i = 0; i + 1 < schedule_row_count; ++i)
        if (show_schedule[i].animation == index && show_schedule[i + 1].animation != index)
            return show_schedule[i + 1].time;
    return 0.0f;
}

// A palette fade. In the passes whose schedule row names `animation`, the factor runs linearly
// from 0 at `from` to 1 at `to` (fade in) or from 1 at `from` to 0 at `to` (fade out). A fade in
// applies while the show time is below `to`, a fade out while it is above `from`, both strictly;
// the other side is bounded by the animation's own scene.
struct FadeWindow {
    std::int32_t animation;
    float        from;
    float        to;
    bool         fade_in;
};

// In the order the passes run them: the opening fade-in, the fade-in of the last scene, its
// fade-out toward the end of the show, and the fade-out of the scene before it.
constexpr int show_fade_count = 4;
inline constexpr FadeWindow show_fades[show_fade_count] = {
    {0, 0.0f, 2.0f, true},
    {11, 164.0f, 165.0f, true},
    {11, 169.0f, 170.0f, false},
    {10, 162.0f, 164.0f, false},
};

// The animation whose scene change loads its palette black rather than in full: it comes up only
// through its fade-in window, after the scene before it has faded out.
constexpr std::int32_t show_dark_scene_change = 11;
