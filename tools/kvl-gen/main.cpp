// main.cpp -- kvl-gen: draws, animates, composes and packs the show's media.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "media.h"
#include "output.h"
#include "package/pack.h"
#include "synth.h"

namespace {

void usage(FILE* to)
{
    std::fputs("usage: kvl-gen [--out DIR] [--dat PATH] [--mp3 PATH] [--stats]\n"
               "Writes the show's package (kvl.dat) and soundtrack (kvl.mp3), byte for byte the same\n"
               "on every run. --out DIR writes both into DIR (default: the working directory);\n"
               "--dat and --mp3 write only the files named; --stats prints one line per scene.\n",
               to);
}

bool write_package(const std::string& path, const std::vector<Scene>& scenes)
{
    std::string error;
    std::vector<std::uint8_t> package;
    if (!pack_bytes(package_files(scenes), &package, &error) ||
        !output_write_file(path, package.data(), package.size(), true, &error)) {
        std::fprintf(stderr, "kvl-gen: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    output_clean_up_on_signals();
    std::string out_dir, dat, mp3;
    bool stats = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        }
        if ((a == "--out" && value(out_dir)) || (a == "--dat" && value(dat)) || (a == "--mp3" && value(mp3))) continue;
        if (a == "--stats") {
            stats = true;
            continue;
        }
        std::fprintf(stderr, "kvl-gen: unknown or incomplete option '%s'\n", a.c_str());
        usage(stderr);
        return 2;
    }
    if (dat.empty() && mp3.empty() && !stats) {
        const std::string dir = out_dir.empty() ? "." : out_dir;
        dat = dir + "/kvl.dat";
        mp3 = dir + "/kvl.mp3";
    }

    if (!dat.empty() || stats) {
        const std::vector<Scene> scenes = build_all_scenes();
        if (stats)
            for (const Scene& s : scenes) std::printf("%s\n", scene_summary(s).c_str());
        if (!dat.empty() && !write_package(dat, scenes)) return 1;
    }
    if (!mp3.empty()) {
        std::string error;
        if (!write_soundtrack(mp3, isatty(2) != 0, &error)) {
            std::fprintf(stderr, "kvl-gen: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
