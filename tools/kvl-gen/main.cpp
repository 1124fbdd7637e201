// main.cpp -- kvl-gen: draws, animates, composes and packs the show's media.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "figure_text.h"
#include "media.h"
#include "output.h"
#include "output_folder.h"
#include "package/pack.h"
#include "rigging/figure_export.h"
#include "show_folder.h"
#include "sound/synth.h"
#include "sound/tune.h"
#include "tool_args.h"
#include "tool_message.h"

namespace {

// No command is defined, so this text is always the one printed on --help.
const char* const tool_help =
    "usage: kvl-gen [--out DIR] [--dat PATH] [--mp3 PATH] [--stats] [--export DIR [--ani-text] [--force]]\n"
    "       kvl-gen --tune TUNE.json --mp3 PATH\n"
    "Writes the show's package (kvl.dat) and soundtrack (kvl.mp3), byte for byte the same\n"
    "on every run. --out DIR writes both into DIR (default: the working directory);\n"
    "--dat and --mp3 write only the files named; --stats prints one line per scene.\n"
    "--export DIR writes the package as a show folder to edit instead: the running order\n"
    "as show.json, each animation as a figure text (NAME.fig.json: its jointed figures with\n"
    "keys on their roots and joints, and its free objects), each picture as an indexed PNG\n"
    "(FOLDER/NAME.png); kvl-pack build packs it into the same kvl.dat. --ani-text writes\n"
    "each animation as its .ani text instead (NAME.json: a key per piece and stored frame,\n"
    "which running order rows can re-time). It refuses to replace files unless --force.\n"
    "--tune TUNE.json --mp3 PATH writes the soundtrack of a tune text instead: its\n"
    "sections, each with its seconds, chords and styles (docs/tune-format.md).\n"
    "Exit status: 0 done, 1 failed, 2 wrong usage.\n";

// With no commands, any word that is not an option is a usage error, and every option is accepted
// with every other; which combinations make sense is checked in main.
const ToolSpec kvl_gen = {
    "kvl-gen",
    {},
    {{"--out", ToolValue::path, nullptr},
     {"--dat", ToolValue::path, nullptr},
     {"--mp3", ToolValue::path, nullptr},
     {"--export", ToolValue::path, nullptr},
     {"--tune", ToolValue::path, nullptr},
     {"--stats", ToolValue::none, nullptr},
     {"--ani-text", ToolValue::none, nullptr},
     {"--force", ToolValue::none, nullptr}},
};

// The package is built from the scenes, packed and always written over an existing file; the first
// of the three steps to fail stops the rest and has its reason noted.
bool write_package(const std::string& path, const std::vector<Scene>& scenes)
{
    std::string error;
    std::vector<PackFile> files;
    std::vector<std::uint8_t> package;
    if (!package_files(scenes, &files, &error) || !pack_bytes(files, &package, &error) ||
        !output_write_file(path, package.data(), package.size(), true, &error)) {
        tool_note(error);
        return false;
    }
    return true;
}

// Writes the show folder under dir; every file is looked at before any is written.
bool export_show(const std::string& dir, const std::vector<Scene>& scenes, bool ani_text, bool force)
{
    std::vector<PackFile> entries, files;
    std::string error;
    OutputFolder folder;
    if (!package_files(scenes, &entries, &error) || !show_folder_from_package(entries, &files, &error)) {
        tool_note(error);
        return false;
    }
    // Each scene as a figure text rather than a key per piece and frame: the same .ani once built.
    const RunningOrder order = show_table_order(show_table());
    for (std::size_t i = 0; !ani_text && i < scenes.size(); ++i) {
        std::string text;
        if (!scene_figure_text(scenes[i], order, &text, &error)) {
            tool_note(error);
            return false;
        }
        for (PackFile& f : files)
            if (f.name == scenes[i].name + ".json") {
                f.name = scenes[i].name + figure_text_ext;
                f.data.assign(text.begin(), text.end());
            }
    }
    if (!output_folder_open(&folder, dir, &error)) {
        tool_note(error);
        return false;
    }
    bool ok = true;
    for (const PackFile& f : files) {
        // Every file's problem is noted before anything is written, so one run reports all
        // clashes, and then nothing is written at all.
        const std::string problem = output_folder_problem(folder, f.name, force);
        if (!problem.empty()) tool_note(tool_quote(dir + "/" + f.name) + ": " + problem);
        ok = ok && problem.empty();
    }
    // Writing stops at the first failure; the folder is closed after it either way.
    for (std::size_t i = 0; ok && i < files.size(); ++i) {
        ok = output_folder_write(folder, files[i].name, files[i].data.data(), files[i].data.size(), force, &error);
        if (!ok) tool_note(error);
    }
    output_folder_close(&folder);
    if (ok) std::printf("%s: %zu files of the show\n", dir.c_str(), files.size());
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    output_clean_up_on_signals();
    ToolArgs args;
    if (const int status = tool_args_start(kvl_gen, tool_help, argc, argv, &args); status >= 0)
        return status;
    // Unlike operator[], this leaves the map unchanged for an option that was not given.
    auto option = [&](const char* name) { return args.options.count(name) ? args.options.at(name) : std::string(); };
    const std::string out_dir = option("--out"), export_dir = option("--export");
    std::string dat = option("--dat"), mp3 = option("--mp3");
    const bool stats = args.options.count("--stats") > 0, force = args.options.count("--force") > 0;
    const bool ani_text = args.options.count("--ani-text") > 0;
    // --tune writes only a soundtrack, so every other output, switch or folder is refused with it.
    // isatty(2) passes on whether standard error is a terminal.
    if (const std::string tune = option("--tune"); !tune.empty()) {
        if (mp3.empty() || !dat.empty() || !out_dir.empty() || !export_dir.empty() || stats || force || ani_text)
            return usage_error("--tune takes --mp3 PATH and nothing else: the file its soundtrack goes to");
        std::string error;
        return tune_write_soundtrack(tune, mp3, isatty(2) != 0, &error) ? tool_exit_ok : fail(error);
    }
    if (force && export_dir.empty()) return usage_error("--force belongs to --export; the other files are always replaced");
    if (ani_text && export_dir.empty()) return usage_error("--ani-text belongs to --export");
    // With no file, statistics or export chosen, both files go into --out or the working
    // directory; "--export DIR" alone writes only the folder, but adding --out writes both files
    // as well.
    if (dat.empty() && mp3.empty() && !stats && (export_dir.empty() || !out_dir.empty())) {
        const std::string dir = out_dir.empty() ? "." : out_dir;
        dat = dir + "/kvl.dat";
        mp3 = dir + "/kvl.mp3";
    }

    // The scenes are built once and shared by the statistics, the package and the export.
    if (!dat.empty() || stats || !export_dir.empty()) {
        const std::vector<Scene> scenes = build_all_scenes();
        if (stats)
            for (const Scene& s : scenes) std::printf("%s\n", scene_summary(s).c_str());
        // A failed package stops the export and the soundtrack; write_package has already noted
        // why.
        if (!dat.empty() && !write_package(dat, scenes)) return tool_exit_failure;
        if (!export_dir.empty() && !export_show(export_dir, scenes, ani_text, force)) return tool_exit_failure;
    }
    // The soundtrack does not use the scenes and is written last, so "--mp3 PATH" alone never
    // builds them.
    if (!mp3.empty()) {
        std::string error;
        if (!write_soundtrack(mp3, isatty(2) != 0, &error)) return fail(error);
    }
    return tool_exit_ok;
}
