// demo.cpp -- start-up, the main loop and shutdown of the show.
#include "driver/demo.h"

#include <cstring>

#include <SDL.h>

#include "anim/render.h"
#include "driver/clock.h"
#include "driver/display.h"
#include "driver/fade.h"
#include "driver/schedule.h"
#include "package/package.h"
#include "platform/platform.h"
#include "sound/music.h"

const char* const show_animation_names[show_animation_count] = {
    "fanclub.ani", "buchty.ani", "baba1.ani",   "baba2.ani",   "baba3.ani", "baba4.ani",
    "baba56.ani",  "nugeta.ani", "baba7.ani",   "formule.ani", "konec.ani", "roruve.ani",
};

namespace {

// The live show's state; one instance for the process.
ShowState g_show;

void report_failure(const char* text)
{
    platform_warning(text, "Error");
}

}  // namespace

int show_load(ShowState* show, const char* package_path, std::string* error)
{
    if (!package_open(package_path)) {
        // A missing file says just that; a damaged one also says what is wrong with it.
        const std::string why = package_error();
        *error = std::string("Can't open ") + package_path +
                 (why.empty() || why == "file not found" ? "" : " (" + why + ")") + "!";
        return 0;
    }
    for (int i = 0; i < show_animation_count; ++i) {
        show->animations[i] = load_animation(show_animation_names[i]);
        if (!show->animations[i]) {
            *error = std::string("Can't load ") + show_animation_names[i] + " (" +
                     animation_error() + ")!";
            return 0;
        }
    }
    return 1;
}

int show_attach_frame(ShowState* show, std::string* error)
{
    SDL_Surface* back = display_back_surface();
    if (!back || back->w != display_width || back->h != display_height ||
        back->pitch != display_width || back->format->BitsPerPixel != 8) {
        *error = "Can't create the 800x600 8-bit back surface!";
        return 0;
    }
    show->frame = bitmap_create(display_width, display_height, static_cast<std::uint8_t*>(back->pixels));
    return 1;
}

float show_pass_undrawn(ShowState* show, float t)
{
    const int found = schedule_find_row(t);
    if (found >= 0)
        show->row = found;
    const int index = show_schedule[show->row].animation;
    Animation* current = show->animations[index];

    std::memset(show->frame->pixels, 0, std::size_t(display_width) * display_height);

    // Scene change: the cleared frame goes out under the old palette before the new one is
    // loaded, so no picture is ever seen in the wrong colours.
    if (current != show->drawn) {
        show->drawn = current;
        present_frame();
        set_faded_palette(index == 11 ? 0.0f : 1.0f, current);
    }

    apply_fades(t, index, current);
    return schedule_frame(show->row, t, current);
}

void show_pass(ShowState* show, float t)
{
    const float frame = show_pass_undrawn(show, t);
    draw_animation(show->animations[show_schedule[show->row].animation], show->frame, frame);
}

int demo_main(int, char**)
{
    std::string error;
    if (!show_load(&g_show, "kvl.dat", &error)) {
        report_failure(error.c_str());
        return 0;
    }
    // The drawing's helper threads end with the process on every path, returned or not.
    render_start_helpers();

    music_load("kvl.mp3");

    // The soundtrack is loaded but silent from here on. If video cannot start, its output is
    // released before returning: left running, its threads can outlive the libraries they use
    // while the process exits.
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        report_failure("SDL initialization failed!");
        music_close();
        return 0;
    }

    const int fullscreen =
        platform_ask_yes_no("Fullscreen?\n", "Fullscreen") == platform_answer_yes ? 1 : 0;

    if (!open_display(fullscreen, display_width, display_height)) {
        report_failure("Video initialization failed!");
        music_close();
        return 0;
    }
    if (!show_attach_frame(&g_show, &error)) {
        report_failure(error.c_str());
        SDL_Quit();
        music_close();
        return 0;
    }

    music_play();
    clock_start();

    for (;;) {
        if (poll_quit())
            break;
        const float t = static_cast<float>(clock_seconds());
        if (t > show_end_time)
            break;
        show_pass(&g_show, t);
        present_frame();
    }

    SDL_Quit();
    music_close();
    return 0;
}
