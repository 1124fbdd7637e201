// web_bench.cpp -- the browser side of scripts/bench-web, a program of its own (kovalin_bench):
// the page's ?bench mode calls kvl_bench, which times each scene's drawing as the native
// time_scenes does (scene_draw.h).
#include <string>

#include <emscripten/emscripten.h>

#include "platform/platform.h"
#include "scene_draw.h"

// The report as JSON, or "" when kvl.dat cannot be loaded (the message is on the page).
extern "C" EMSCRIPTEN_KEEPALIVE const char* kvl_bench(int rounds)
{
    static ShowState show;
    static std::string report;
    if (!show.frame) {
        ShowError error;
        if (!show_open(&show, ShowSettings{}, &error)) {
            platform_warning(error.message.c_str(), "Error");
            return "";
        }
    }
    report = scene_draw_report(&show, rounds);
    return report.c_str();
}
