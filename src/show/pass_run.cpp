// pass_run.cpp -- runs of the show's passes on a stepped clock.
#include "show/pass_run.h"

#include "anim/render.h"
#include "show/schedule.h"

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
    draw_animation(run->show->animations[show_schedule[run->show->row].animation], run->show->frame, frame);
}
