// generated_show.h -- the show the build generated (KVL_SHOW_DIR, or the variable of that name),
// loaded quietly, for tests that go through every scene of the real media.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "image/pcx.h"
#include "show/show.h"

// The generated package's path; empty when the build made none.
inline std::string generated_show_package()
{
    const char* dir = std::getenv("KVL_SHOW_DIR");
    const std::string path = std::string(dir && *dir ? dir : KVL_SHOW_DIR) + "/kvl.dat";
    return access(path.c_str(), R_OK) == 0 ? path : std::string();
}

// show_load (or show_load_live) of the generated package, with the pictures' lines turned off
// while it loads. The animations are the caller's.
inline int load_generated_show(ShowState* show, ShowError* error, bool live = false)
{
    const int reporting = pcx_report_pictures(0);
    const int loaded = live ? show_load_live(show, generated_show_package().c_str(), error)
                            : show_load(show, generated_show_package().c_str(), error);
    pcx_report_pictures(reporting);
    return loaded;
}

// show_open of the generated package without a soundtrack, the pictures' lines turned off while
// it loads; the display is the caller's to open.
inline int open_generated_show(ShowState* show, ShowError* error)
{
    const std::string path = generated_show_package();
    ShowSettings settings;
    settings.package = path.c_str();
    const int reporting = pcx_report_pictures(0);
    const int opened = show_open(show, settings, error);
    pcx_report_pictures(reporting);
    return opened;
}
