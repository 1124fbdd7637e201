// timeline.cpp -- kvl-play's show time.
#include "timeline.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

// The entry's name without ".ani", as the scene is named on the command line.
std::string scene_name(const std::string& entry)
{
    const std::size_t n = entry.size();
    // The n > 4 test keeps a bare ".ani" as it is. The suffix test ignores case: "BABA4.ANI" gives
    // "BABA4".
    return n > 4 && strcasecmp(entry.c_str() + n - 4, ".ani") == 0 ? entry.substr(0, n - 4) : entry;
}

}  // namespace

int timeline_scene_by_name(const RunningOrder& order, const std::string& name)
{
    // The index returned is the scene's place in show order, not the animation's index.
    const std::vector<RunningOrderScene> scenes = running_order_scenes(order);
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const std::string& entry = order.animations[scenes[i].animation];
        // An empty name never matches. Otherwise the full entry or its name without ".ani"
        // matches, ignoring case. If an animation plays in several scenes, the first of them is
        // returned.
        if (!name.empty() && (strcasecmp(name.c_str(), entry.c_str()) == 0 ||
                              strcasecmp(name.c_str(), scene_name(entry).c_str()) == 0))
            return static_cast<int>(i);
    }
    return -1;
}

std::string timeline_scene_names(const RunningOrder& order)
{
    // The order lists its animations in the order the rows first name them: show order.
    std::string names;
    for (const std::string& entry : order.animations)
        names += (names.empty() ? "" : " ") + scene_name(entry);
    return names;
}

int timeline_scene_at(const RunningOrder& order, double t)
{
    const std::vector<RunningOrderScene> scenes = running_order_scenes(order);
    const double at = std::clamp(t, 0.0, static_cast<double>(order.end));
    // found starts at 0, so a time before the first scene's start still gives scene 0. Without a
    // break, the last scene whose start is at or before t wins.
    int found = 0;
    for (std::size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].start <= at)
            found = static_cast<int>(i);
    return found;
}

double timeline_next_change(const RunningOrder& order, double t)
{
    for (const RunningOrderScene& s : running_order_scenes(order))
        if (s.start > t)
            return s.start;
    return -1.0;
}

double timeline_previous_change(const RunningOrder& order, double t, double grace)
{
    double found = 0.0;
    for (const RunningOrderScene& s : running_order_scenes(order))
        if (s.start < t - grace)
            found = s.start;
    return found;
}

double timeline_snap(const RunningOrder& order, double t)
{
    // This rounds to whole milliseconds, so 12.3456 becomes 12.346. The clamp then keeps the time
    // within 0 to the show's end.
    const double snapped = std::round(t * 1000.0) / 1000.0;
    return std::clamp(snapped, 0.0, static_cast<double>(order.end));
}
