// pass_run.cpp -- runs of the show's passes on a stepped clock.
#include "show/pass_run.h"

#include <algorithm>
#include <cmath>

#include "anim/render.h"

float pass_time(std::int64_t k, double rate)
{
    return static_cast<float>(static_cast<double>(k) / rate);
}

void pass_run_start(PassRun* run, ShowState* show, double rate, bool draw_every_pass)
{
    show->row = 0;
    show->drawn = nullptr;
    *run = PassRun{show, rate, 0, draw_every_pass};
}

float pass_run_to_undrawn(PassRun* run, float t)
{
    // Drawing leaves nothing that a later pass reads: every visible object's work bitmap is
    // cleared and turned afresh before it is copied, and the frame is cleared at each pass. So
    // the passes that are never shown need only their schedule, scene and palette steps.
    for (float g = pass_time(run->next, run->rate); g < t; g = pass_time(++run->next, run->rate)) {
        if (run->draw_every_pass)
            show_pass(run->show, g);
        else
            show_pass_undrawn(run->show, g);
    }
    const float frame = show_pass_undrawn(run->show, t);
    if (pass_time(run->next, run->rate) == t)
        ++run->next;
    return frame;
}

void pass_run_to(PassRun* run, float t)
{
    const float frame = pass_run_to_undrawn(run, t);
    draw_animation(run->show->animations[show_current_animation(run->show)], run->show->frame, frame);
}

void pass_run_show_at(ShowState* show, float t)
{
    // A still runs every pass from 0, but what a pass leaves for later ones (the row, the
    // animation drawn, the palette) is set afresh at each scene change and by the fades within
    // the scene. So the passes from the first one of t's scene on leave the same: that first pass
    // is a scene change in both runs, since the pass before it played another animation. A seek
    // then costs at most one scene's passes instead of the whole show's.
    const std::vector<ScheduleEntry>& rows = show->order.rows;
    int row = std::max(0, running_order_find_row(show->order, t));
    while (row > 0 && rows[row - 1].animation == rows[row].animation)
        --row;
    const float start = rows[row].time;
    PassRun run;
    pass_run_start(&run, show, still_pass_rate, false);
    std::int64_t first = std::max<std::int64_t>(0, std::int64_t(std::floor(start * still_pass_rate)) - 1);
    while (pass_time(first, still_pass_rate) < start)
        ++first;
    run.next = first;
    pass_run_to(&run, t);
}
