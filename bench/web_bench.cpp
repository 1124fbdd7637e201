// web_bench.cpp -- the browser build's side of scripts/bench-web: the page's ?bench mode calls
// kvl_bench, which times each scene's drawing as the native time_scenes does (scene_draw.h).
#include <string>

#include <emscripten/emscripten.h>

#include "driver/display.h"
#include "platform/platform.h"
#include "scene_draw.h"

// The report as JSON, or "" when kvl.dat cannot be loaded (the message is on the page).
extern "C" EMSCRIPTEN_KEEPALIVE const char* kvl_bench(int rounds)
{
    static ShowState show;
    static std::string report;
    std::string error;
    if (!show.frame) {
        if (!show_load(&show, "kvl.dat", &error)) {
            platform_warning(error.c_str(), "Error");
            return "";
        }
        show.frame = bitmap_create(display_width, display_height, nullptr);
    }
    report = scene_draw_report(&show, rounds);
    return report.c_str();
}
