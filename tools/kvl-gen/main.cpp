// main.cpp -- kvl-gen: draws, animates, composes and packs the show's media.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "media.h"
#include "output.h"
#include "output_folder.h"
#include "package/pack.h"
#include "show_folder.h"
#include "synth.h"

namespace {

void usage(FILE* to)
{
    std::fputs("usage: kvl-gen [--out DIR] [--dat PATH] [--mp3 PATH] [--stats] [--export DIR [--force]]\n"
               "Writes the show's package (kvl.dat) and soundtrack (kvl.mp3), byte for byte the same\n"
               "on every run. --out DIR writes both into DIR (default: the working directory);\n"
               "--dat and --mp3 write only the files named; --stats prints one line per scene.\n"
               "--export DIR writes the package as a show folder to edit instead: each animation as\n"
               "JSON text (NAME.json), each picture as an indexed PNG (FOLDER/NAME.png); kvl-pack\n"
               "build packs it into the same kvl.dat. It refuses to replace files unless --force.\n",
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

// Writes the show folder under dir; every file is looked at before any is written.
bool export_show(const std::string& dir, const std::vector<Scene>& scenes, bool force)
{
    std::vector<PackFile> files;
    std::string error;
    OutputFolder folder;
    if (!show_folder_from_package(package_files(scenes), &files, &error) ||
        !output_folder_open(&folder, dir, &error)) {
        std::fprintf(stderr, "kvl-gen: %s\n", error.c_str());
        return false;
    }
    bool ok = true;
    for (const PackFile& f : files) {
        const std::string problem = output_folder_problem(folder, f.name, force);
        if (!problem.empty()) std::fprintf(stderr, "kvl-gen: \"%s/%s\": %s\n", dir.c_str(), f.name.c_str(), problem.c_str());
        ok = ok && problem.empty();
    }
    for (std::size_t i = 0; ok && i < files.size(); ++i) {
        ok = output_folder_write(folder, files[i].name, files[i].data.data(), files[i].data.size(), force, &error);
        if (!ok) std::fprintf(stderr, "kvl-gen: %s\n", error.c_str());
    }
    output_folder_close(&folder);
    if (ok) std::printf("%s: %zu files of the show\n", dir.c_str(), files.size());
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    output_clean_up_on_signals();
    std::string out_dir, dat, mp3, export_dir;
    bool stats = false, force = false;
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
        if ((a == "--out" && value(out_dir)) || (a == "--dat" && value(dat)) || (a == "--mp3" && value(mp3)) ||
            (a == "--export" && value(export_dir)))
            continue;
        if (a == "--stats" || a == "--force") {
            (a == "--stats" ? stats : force) = true;
            continue;
        }
        std::fprintf(stderr, "kvl-gen: unknown or incomplete option '%s'\n", a.c_str());
        usage(stderr);
        return 2;
    }
    if (force && export_dir.empty()) {
        std::fprintf(stderr, "kvl-gen: --force belongs to --export; the other files are always replaced\n");
        usage(stderr);
        return 2;
    }
    if (dat.empty() && mp3.empty() && !stats && (export_dir.empty() || !out_dir.empty())) {
        const std::string dir = out_dir.empty() ? "." : out_dir;
        dat = dir + "/kvl.dat";
        mp3 = dir + "/kvl.mp3";
    }

    if (!dat.empty() || stats || !export_dir.empty()) {
        const std::vector<Scene> scenes = build_all_scenes();
        if (stats)
            for (const Scene& s : scenes) std::printf("%s\n", scene_summary(s).c_str());
        if (!dat.empty() && !write_package(dat, scenes)) return 1;
        if (!export_dir.empty() && !export_show(export_dir, scenes, force)) return 1;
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
