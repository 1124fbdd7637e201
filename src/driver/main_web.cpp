// main_web.cpp -- the browser build's entries, called by the page: the show, a still of one moment
// as the offline renderer draws it, the show clock for the page's title, and the scenes and the
// end of the package's running order.
#include <string>

#include <emscripten/emscripten.h>

#include "display/display.h"
#include "driver/demo.h"
#include "platform/platform.h"
#include "show/clock.h"
#include "show/pass_run.h"
#include "show/show.h"

namespace {

// The show kvl_still opened, when it did.
const ShowState* g_still_show = nullptr;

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

// The show, as the desktop program plays it. The page's media are kvl.dat and kvl.mp3 in the
// working folder. Returns 0 when the show has ended, on every path.
EMSCRIPTEN_KEEPALIVE int kvl_play()
{
    return demo_main(0, nullptr);
}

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

// Seconds of show time; meaningful once the show has started its clock, which it does before
// its first pass presents anything.
EMSCRIPTEN_KEEPALIVE double kvl_show_seconds()
{
    return clock_seconds();
}

// The scenes and the end of the show (scenes_json) that kvl_still drew, or that kvl_play plays
// once it has loaded its package (by the time it asks its question); "" before either. The text
// stays the program's until the next call.
EMSCRIPTEN_KEEPALIVE const char* kvl_scenes()
{
    static std::string json;
    const ShowState* show = g_still_show ? g_still_show : demo_show();
    json = show ? scenes_json(show->order) : "";
    return json.c_str();
}

}  // extern "C"
