// demo.cpp -- the program's shell around the show's core: start-up, the question, the main loop,
// the "Error" box with its help line, and shutdown.
#include "driver/demo.h"

#include <cstdio>

#include "display/display.h"
#include "driver/start_help.h"
#include "platform/platform.h"
#include "show/clock.h"
#include "show/show.h"
#include "sound/music.h"

namespace {

constexpr const char* package_file = "kvl.dat";
constexpr const char* music_file = "kvl.mp3";

// The live show's state; one instance for the process.
ShowState g_show;

// Start-up up to the first pass: the show opened as it plays live, the question, the display.
int start_show(ShowError* error)
{
    ShowSettings settings;
    settings.package = package_file;
    settings.music = music_file;
    settings.live = true;
    if (!show_open(&g_show, settings, error))
        return 0;
    DisplaySettings display;
    display.fullscreen = platform_ask_yes_no("Fullscreen?\n", "Fullscreen") == platform_answer_yes ? 1 : 0;
    return show_open_display(&g_show, display, error);
}

void play_show()
{
    music_play();
    clock_start();
    for (;;) {
        if (poll_quit())
            break;
        const float t = static_cast<float>(clock_seconds());
        if (show_ended(&g_show, t))
            break;
        show_pass(&g_show, t);
        present_frame();
    }
}

}  // namespace

int demo_main(int, char**)
{
    ShowError error;
    if (start_show(&error))
        play_show();
    else {
        platform_warning(error.message.c_str(), "Error");
        const std::string help = start_help(error, package_file, music_file);
        if (!help.empty())
            std::fprintf(stderr, "kovalin: %s\n", help.c_str());
    }
    show_close(&g_show);
    return 0;
}
