// scene_draw.cpp -- each scene's busiest moment and the time its drawing takes.
#include "scene_draw.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "anim/render.h"
#include "show/pass_run.h"
#include "show/running_order.h"

namespace {

// Sums width times height of the outline square of every object from index 1 up that has a picture
// and is not hidden at the whole frame. The frame is truncated and clamped into range, so frame
// 7.6 of a 5-frame animation reads frame 4.
long long visible_area(const Animation* a, float frame)
{
    // With no frames, clamp would get an upper bound below its lower one.
    if (a->frame_count <= 0)
        return 0;
    const int n = std::clamp(static_cast<int>(frame), 0, a->frame_count - 1);
    long long area = 0;
    for (int j = 1; j < a->object_count; ++j) {
        const AnimObject& o = a->objects[j];
        if (o.hidden[n] == 0 && o.picture)
            area += static_cast<long long>(o.outline.width) * o.outline.height;
    }
    return area;
}

void draw_pass(ShowState* show, const SceneMoment& m)
{
    // Clears display_width × display_height bytes, so every timed pass starts from the same blank
    // frame.
    std::memset(show->frame->pixels, 0, std::size_t(display_width) * display_height);
    draw_animation(show->animations[m.scene], show->frame, m.frame);
}

}  // namespace

void scene_busiest_moments(const ShowState* show, SceneMoment out[show_animation_count])
{
    for (int scene = 0; scene < show_animation_count; ++scene) {
        const Animation* a = show->animations[scene];
        const float end = std::min(show_scene_end(scene), show_end_time);
        // Area -1 lets the first sample of the scene win, even at area 0. A scene with no sample
        // keeps t 0, frame 0 and area -1.
        SceneMoment best{scene, 0.0f, 0.0f, -1};
        // k starts at the scene start times the rate, rounded toward zero. The row check below
        // drops any time that belongs to another scene.
        for (long long k = static_cast<long long>(show_scene_start(scene) * still_pass_rate);; ++k) {
            const float t = pass_time(k, still_pass_rate);
            if (t >= end)
                break;
            const int row = running_order_find_row(show->order, t);
            if (row < 0 || show->order.rows[row].animation != scene)
                continue;
            const float frame = running_order_frame(show->order, row, t, a->frame_count);
            const long long area = visible_area(a, frame);
            // The strict comparison keeps the earliest of equal areas.
            if (area > best.area)
                best = SceneMoment{scene, t, frame, area};
        }
        out[scene] = best;
    }
}

double scene_draw_microseconds(ShowState* show, const SceneMoment& moment, int rounds)
{
    using clock = std::chrono::steady_clock;
    // Passes per batch: doubled until a batch lasts 20 ms, so a coarse clock does not matter.
    int passes = 1;
    for (;;) {
        const auto start = clock::now();
        for (int i = 0; i < passes; ++i)
            draw_pass(show, moment);
        // The cap of 1 << 20 passes ends the doubling if even that many passes take less than 20
        // ms.
        if (clock::now() - start >= std::chrono::milliseconds(20) || passes >= (1 << 20))
            break;
        passes *= 2;
    }
    std::vector<double> per_pass;
    // A rounds value of zero or less still gives one batch.
    for (int r = 0; r < std::max(rounds, 1); ++r) {
        const auto start = clock::now();
        for (int i = 0; i < passes; ++i)
            draw_pass(show, moment);
        const std::chrono::duration<double, std::micro> spent = clock::now() - start;
        per_pass.push_back(spent.count() / passes);
    }
    std::sort(per_pass.begin(), per_pass.end());
    // This is the median: for 4 rounds it reads index 2, the upper of the middle pair.
    return per_pass[per_pass.size() / 2];
}

std::string scene_draw_report(ShowState* show, int rounds)
{
    SceneMoment moments[show_animation_count];
    scene_busiest_moments(show, moments);
    std::string json = "[";
    for (const SceneMoment& m : moments) {
        char line[256];
        // Scenes are numbered from 0 in order, so every object but the first gets a leading comma.
        std::snprintf(line, sizeof line,
                      "%s\n{\"scene\": %d, \"name\": \"%s\", \"t\": %.4f, \"frame\": %.4f, "
                      "\"area\": %lld, \"us\": %.2f}",
                      m.scene ? "," : "", m.scene, show_animation_names[m.scene], m.t, m.frame,
                      m.area, scene_draw_microseconds(show, m, rounds));
        json += line;
    }
    return json + "\n]\n";
}
