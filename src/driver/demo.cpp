// demo.cpp -- start-up, the main loop and shutdown of the show.
#include "driver/demo.h"

#include <cstdio>
#include <cstring>

#include <SDL.h>

#include "anim/render.h"
#include "driver/clock.h"
#include "driver/display.h"
#include "driver/fade.h"
#include "driver/schedule.h"
#include "driver/start_help.h"
#include "package/package.h"
#include "platform/platform.h"
#include "sound/music.h"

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
        set_faded_palette(index == show_dark_scene_change ? 0.0f : 1.0f, current);
    }

    apply_fades(t, index, current);
    return schedule_frame(show->row, t, current);
}

void show_pass(ShowState* show, float t)
{
    const float frame = show_pass_undrawn(show, t);
    draw_animation(show->animations[show_schedule[show->row].animation], show->frame, frame);
}

namespace {

// The live show's state; one instance for the process.
ShowState g_show;

// How far start-up came: what shutdown has to undo.
struct Started {
    bool music = false;   // the soundtrack is loaded
    bool video = false;   // SDL video is initialised
};

// Start-up up to the first pass. 0 with the text of the "Error" box in *error.
int start_show(Started* started, std::string* error)
{
    if (!show_load(&g_show, "kvl.dat", error))
        return 0;
    // The drawing's helper threads; they end with the process on every path, returned or not.
    render_start_helpers();
    if (!music_load("kvl.mp3")) {
        *error = music_error();
        return 0;
    }
    started->music = true;
    // The soundtrack is loaded but silent from here on.
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        *error = "SDL initialization failed!";
        return 0;
    }
    started->video = true;
    const int fullscreen =
        platform_ask_yes_no("Fullscreen?\n", "Fullscreen") == platform_answer_yes ? 1 : 0;
    if (!open_display(fullscreen, display_width, display_height)) {
        *error = "Video initialization failed!";
        return 0;
    }
    return show_attach_frame(&g_show, error);
}

void play_show()
{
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
}

// SDL first, then the soundtrack's output, also when start-up stopped half-way: left running, the
// output's threads can outlive the libraries they use while the process exits.
void shut_down(const Started& started)
{
    if (started.video)
        SDL_Quit();
    if (started.music)
        music_close();
}

}  // namespace

int demo_main(int, char**)
{
    Started started;
    std::string error;
    if (start_show(&started, &error))
        play_show();
    else {
        platform_warning(error.c_str(), "Error");
        const std::string help = start_help(error, "kvl.dat", "kvl.mp3");
        if (!help.empty())
            std::fprintf(stderr, "kovalin: %s\n", help.c_str());
    }
    shut_down(started);
    return 0;
}
