// generated_show.h -- the show the build generated (KVL_SHOW_DIR, or the variable of that name),
// loaded quietly, for tests that go through every scene of the real media.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "driver/demo.h"

// The generated package's path; empty when the build made none.
inline std::string generated_show_package()
{
    const char* dir = std::getenv("KVL_SHOW_DIR");
    const std::string path = std::string(dir && *dir ? dir : KVL_SHOW_DIR) + "/kvl.dat";
    return access(path.c_str(), R_OK) == 0 ? path : std::string();
}

// show_load (or show_load_live) of the generated package, with the pictures' diagnostic lines
// kept off standard output. The animations are the caller's.
inline int load_generated_show(ShowState* show, std::string* error, bool live = false)
{
    std::fflush(stdout);
    const int saved = dup(1), null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    const int loaded = live ? show_load_live(show, generated_show_package().c_str(), error)
                            : show_load(show, generated_show_package().c_str(), error);
    std::fflush(stdout);
    dup2(saved, 1);
    close(null);
    close(saved);
    return loaded;
}
