// main_web.cpp -- the browser build's entries, called by the page: the show as a player that the
// page drives (open a package, bring it to a moment, a pass at each frame, its scenes and end from
// the package's running order), and a still of one moment as the offline renderer draws it.
#include <string>

#include <emscripten/emscripten.h>

#include "display/display.h"
#include "platform/platform.h"
#include "show/pass_run.h"
#include "show/running_order.h"
#include "show/show.h"

namespace {

// The show kvl_still opened, when it did.
const ShowState* g_still_show = nullptr;

// The player's show: the package kvl_open opened, on the page's canvas.
ShowState g_player;
bool      g_player_open = false;

// A name as a JSON string; entry names hold no control characters.
std::string string_json(const std::string& text)
{
    std::string json = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            json += '\\';
        json += c;
    }
    return json + "\"";
}

// The scenes and the end of a show's running order as JSON: {"end": 169.95, "scenes": [0, 19, ...],
// "names": ["fanclub.ani", ...]}, each scene's start and animation in show order; the numbers as the
// shortest decimals that read back as the show's floats.
std::string scenes_json(const RunningOrder& order)
{
    std::string starts, names;
    for (const RunningOrderScene& s : running_order_scenes(order)) {
        starts += (starts.empty() ? "" : ", ") + running_order_number(s.start);
        names += (names.empty() ? "" : ", ") + string_json(order.animations[s.animation]);
    }
    return "{\"end\": " + running_order_number(order.end) + ", \"scenes\": [" + starts + "], \"names\": [" + names + "]}";
}

}  // namespace

extern "C" {

// Draws on the canvas what the show displays at show time t, after the passes of a 60-a-second
// run before it, left undrawn -- the still of the offline renderer. 1 when drawn; 0 when the
// package cannot be used or t is not a time of its show (0 to its running order's end), with the
// message on the page.
EMSCRIPTEN_KEEPALIVE int kvl_still(double t, const char* package_path)
{
    static ShowState show;
    ShowSettings settings;
    settings.package = package_path;
    ShowError error;
    if (!show_open(&show, settings, &error)) {
        platform_warning(error.message.c_str(), "Error");
        return 0;
    }
    g_still_show = &show;
    // The time is held against the package's show before the canvas comes up.
    const float time = static_cast<float>(t);
    if (!(time >= 0.0f && time <= show.order.end)) {
        const std::string message =
            "The still's time must be a show time from 0 to " + running_order_number(show.order.end) + " seconds.";
        platform_warning(message.c_str(), "Error");
        return 0;
    }
    if (!show_open_display(&show, DisplaySettings{}, &error)) {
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

// The scenes and the end of the player's show (scenes_json), else of the show kvl_still drew; ""
// before either. The text stays the program's until the next call.
EMSCRIPTEN_KEEPALIVE const char* kvl_scenes()
{
    static std::string json;
    const ShowState* show = g_player_open ? &g_player : g_still_show;
    json = show ? scenes_json(show->order) : "";
    return json.c_str();
}

// Puts on the canvas exactly what a still of show time t shows (pass_run_show_at): where the
// player lands after a seek, and what it shows while paused. t is clamped to the show.
EMSCRIPTEN_KEEPALIVE void kvl_seek(double t)
{
    if (!g_player_open)
        return;
    const double end = g_player.order.end;
    pass_run_show_at(&g_player, static_cast<float>(t < 0.0 ? 0.0 : t > end ? end : t));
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
