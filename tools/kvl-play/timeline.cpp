// timeline.cpp -- kvl-play's show time.
#include "timeline.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "show/schedule.h"

int timeline_scene_by_name(const std::string& name)
{
    for (int i = 0; i < show_animation_count; ++i) {
        const std::string_view folder = show_animation_folder(i);
        if (strcasecmp(name.c_str(), show_animation_names[i]) == 0 ||
            (name.size() == folder.size() && strncasecmp(name.c_str(), folder.data(), folder.size()) == 0))
            return i;
    }
    return -1;
}

std::string timeline_scene_names()
{
    std::string names;
    for (int i = 0; i < show_animation_count; ++i)
        names += (i ? " " : "") + std::string(show_animation_folder(i));
    return names;
}

int timeline_scene_at(double t)
{
    const int row = schedule_find_row(static_cast<float>(std::clamp(t, 0.0, double(show_end_time))));
    return show_schedule[row < 0 ? 0 : row].animation;
}

double timeline_next_change(double t)
{
    for (int i = 0; i < show_animation_count; ++i)
        if (show_scene_start(i) > t)
            return show_scene_start(i);
    return -1.0;
}

double timeline_previous_change(double t, double grace)
{
    double found = 0.0;
    for (int i = 0; i < show_animation_count; ++i)
        if (show_scene_start(i) < t - grace)
            found = show_scene_start(i);
    return found;
}

double timeline_snap(double t)
{
    const double snapped = std::round(t * 1000.0) / 1000.0;
    return std::clamp(snapped, 0.0, static_cast<double>(show_end_time));
}
