// time_scenes.cpp -- the native side of scripts/bench-web: each scene's drawing at its busiest
// moment, as JSON on standard output (scene_draw.h), for the package given or the generated show.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "image/pcx.h"
#include "scene_draw.h"

int main(int argc, char** argv)
{
    const std::string package = argc > 1 ? argv[1] : std::string(KVL_SHOW_DIR) + "/kvl.dat";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    ShowState show;
    ShowSettings settings;
    settings.package = package.c_str();
    ShowError error;
    // The loader names each picture on standard output; the report goes there alone.
    pcx_report_pictures(0);
    if (!show_open(&show, settings, &error)) {
        std::fprintf(stderr, "time_scenes: %s\n", error.message.c_str());
        return 1;
    }
    std::fputs(scene_draw_report(&show, rounds).c_str(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
