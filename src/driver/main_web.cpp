// main_web.cpp -- the browser build's entries, called by the page: the show as a player that the
// page drives (open a package, bring it to a moment, a pass at each frame, its scenes), and a
// still of one moment as the offline renderer draws it.
#include <string>
#include <vector>

#include <emscripten/emscripten.h>

#include "display/display.h"
#include "platform/platform.h"
#include "show/pass_run.h"
#include "show/running_order.h"
#include "show/show.h"
#include "show/show_data.h"

namespace {

// The player's show: the package kvl_open opened last, on the page's canvas.
ShowState g_player;
bool      g_player_open = false;

// The scene changes and the end of the player's show, for the page's seek bar and its keys, as
// JSON: {"end": 169.95, "scenes": [0, 19, ...]} (each scene's start, in show order), from the
// running order the show plays: the built-in one, which the core plays for every package.
std::string player_scenes_json()
{
    const RunningOrder order = running_order_builtin();
    std::string json = "{\"end\": " + running_order_number(order.end) + ", \"scenes\": [";
    const std::vector<RunningOrderScene> scenes = running_order_scenes(order);
    for (std::size_t i = 0; i < scenes.size(); ++i)
        json += (i ? ", " : "") + running_order_number(scenes[i].start);
    return json + "]}";
}

}  // namespace

extern "C" {

// Draws on the canvas what the show displays at show time t, after the passes of a 60-a-second
// run before it, left undrawn -- the still of the offline renderer. 1 when drawn; 0 when t is not
// a show time or the package cannot be used, with the message on the page.
EMSCRIPTEN_KEEPALIVE int kvl_still(double t, const char* package_path)
{
    const float time = static_cast<float>(t);
    if (!(time >= 0.0f && time <= show_end_time)) {
        platform_warning("The still's time must be a show time from 0 to 169.95 seconds.", "Error");
        return 0;
    }
    static ShowState show;
    ShowSettings settings;
    settings.package = package_path;
    ShowError error;
    if (!show_open(&show, settings, &error) || !show_open_display(&show, DisplaySettings{}, &error)) {
        platform_warning(error.message.c_str(), "Error");
        return 0;
    }
    PassRun run;
    pass_run_start(&run, &show, still_pass_rate, false);
    pass_run_to(&run, time);
    present_frame();
    return 1;
}

// Opens the package at package_path for the player, as every front end opens a show (show_open)
// but without a soundtrack, which the page plays itself, and brings it to show time 0. 1 when it
// opened; 0 with the show's message on the page ("Can't open mine.dat (not a package file: ...)!").
// One show per program: the page makes a program for each package.
EMSCRIPTEN_KEEPALIVE int kvl_open(const char* package_path)
{
    ShowSettings settings;
    settings.package = package_path;
    ShowError error;
    if (g_player_open || !show_open(&g_player, settings, &error) ||
        !show_open_display(&g_player, DisplaySettings{}, &error)) {
        platform_warning(g_player_open ? "The player has a show open already." : error.message.c_str(), "Error");
        return 0;
    }
    g_player_open = true;
    pass_run_show_at(&g_player, 0.0f);
    return 1;
}

// The scene changes and the end of the show (player_scenes_json); the text stays the program's.
EMSCRIPTEN_KEEPALIVE const char* kvl_scenes()
{
    static std::string json;
    json = player_scenes_json();
    return json.c_str();
}

// Puts on the canvas exactly what a still of show time t shows (pass_run_show_at): where the
// player lands after a seek, and what it shows while paused. t is clamped to the show.
EMSCRIPTEN_KEEPALIVE void kvl_seek(double t)
{
    if (!g_player_open)
        return;
    const float time = static_cast<float>(t < 0.0 ? 0.0 : t > show_end_time ? show_end_time : t);
    pass_run_show_at(&g_player, time);
    present_frame();
}

// One pass of the playing show at show time t, presented, as the live show runs them at each
// frame; t follows the sound the viewer hears, which the page reads.
EMSCRIPTEN_KEEPALIVE void kvl_pass(double t)
{
    if (!g_player_open)
        return;
    show_pass(&g_player, static_cast<float>(t));
    present_frame();
}

}  // extern "C"
