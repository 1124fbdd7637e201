// passes.cpp -- headless set-up of the show and runs of its passes on a stepped clock.
#include "passes.h"

#include <cstdlib>

#include <SDL.h>

#include "driver/display.h"

float pass_time(std::int64_t k, double rate)
{
    return static_cast<float>(static_cast<double>(k) / rate);
}

int show_open_headless(ShowState* show, const char* package_path, std::string* error)
{
    // The dummy driver draws into memory only; the tool never opens a window or a sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!show_load(show, package_path, error))
        return 0;
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        *error = std::string("SDL initialization failed: ") + SDL_GetError();
        return 0;
    }
    if (!open_display(0, display_width, display_height)) {
        *error = std::string("Video initialization failed: ") + SDL_GetError();
        SDL_Quit();
        return 0;
    }
    if (!show_attach_frame(show, error)) {
        SDL_Quit();
        return 0;
    }
    return 1;
}

void show_close_headless()
{
    SDL_Quit();
}

void pass_run_start(PassRun* run, ShowState* show, double rate, bool draw_every_pass)
{
    show->row = 0;
    show->drawn = nullptr;
    *run = PassRun{show, rate, 0, draw_every_pass};
}

void pass_run_to(PassRun* run, float t)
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
    show_pass(run->show, t);
    if (pass_time(run->next, run->rate) == t)
        ++run->next;
}

void show_current_palette(Palette* out)
{
    const SDL_Palette* p = display_back_surface()->format->palette;
    for (int k = 0; k < 256; ++k) {
        const SDL_Color c = k < p->ncolors ? p->colors[k] : SDL_Color{0, 0, 0, 0};
        out->colors[k] = PaletteEntry{c.r, c.g, c.b, 0};
    }
}
