// main.cpp -- kvl-ani: an animation as JSON text and back (docs/ani-format.md).
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ani_file.h"
#include "ani_text.h"
#include "figure_compile.h"
#include "figure_text.h"
#include "input_file.h"
#include "output.h"
#include "package/package.h"
#include "picture_convert.h"
#include "png_read.h"
#include "running_order_text.h"
#include "tool_message.h"
#include "tool_args.h"

namespace {

// Printed by tool_args_start on --help; none of kvl-ani's commands sets its own help, so this text
// serves every command.
const char* const tool_help =
    "usage: kvl-ani dump FILE.ani [--order SHOW.json] [-o TEXT] [--force]\n"
    "       kvl-ani dump --package PKG ENTRY [--order SHOW.json] [-o TEXT] [--force]\n"
    "       kvl-ani build TEXT -o FILE.ani [--force]\n"
    "       kvl-ani compile NAME.fig.json -o FILE.ani [--order SHOW.json | --package PKG] [--force]\n"
    "\n"
    "dump writes an animation as JSON text that holds every byte of the file: the folder, the\n"
    "frame count, and for each object its name, its two stored values and one key per frame\n"
    "[x, y, angle] or [x, y, angle, hidden]. Without -o the text goes to standard output.\n"
    "--package reads the entry ENTRY of the package PKG instead of a file.\n"
    "With a running order, the package's (its show.run, or the built-in order) or the text\n"
    "--order names (a show folder's show.json), each key ends with a comment of the show times\n"
    "at which that frame is shown (docs/show-format.md).\n"
    "build writes the .ani file of a text (\"-\": standard input); dump then build gives back\n"
    "the same bytes. A bad text gets one message naming its file, line and field, and nothing\n"
    "is written. docs/ani-format.md describes the text.\n"
    "compile writes the animation NAME.ani of a figure text (docs/figure-format.md), as kvl-pack\n"
    "build does in a show folder: each figure posed at every stored frame's time by the running\n"
    "order (--order, the package's with --package, else the show.json beside the text, else the\n"
    "built-in order), its pictures' sizes read from the folder beside the text.\n"
    "\n"
    "  -o PATH          the file to write\n"
    "  --force          replace an existing file\n"
    "  --order TEXT     the running order: whose show times dump writes beside the keys; by\n"
    "                   which compile samples the figures\n"
    "  --package PKG    dump: the package to read ENTRY from; compile: the package whose\n"
    "                   running order samples the figures\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 wrong usage.\n";

// Each command takes exactly one argument after its name, the entry name in the --package form of
// dump. --package and --order belong only to dump and compile, so "build TEXT --order x" is
// refused while parsing.
const ToolSpec kvl_ani = {
    "kvl-ani",
    {{"dump", "(FILE.ani | --package PKG ENTRY) [--order SHOW.json] [-o TEXT] [--force]", 1, 1},
     {"build", "TEXT -o FILE.ani [--force]", 1, 1},
     {"compile", "NAME.fig.json -o FILE.ani [--order SHOW.json | --package PKG] [--force]", 1, 1}},
    {{"-o", ToolValue::path, nullptr}, {"--force", ToolValue::none, nullptr},
     {"--package", ToolValue::path, "dump compile"}, {"--order", ToolValue::path, "dump compile"}},
};

// Turns the writer's result into an exit status: 0, or 1 with its message; force decides whether
// an existing file is replaced.
int write_output(const std::string& path, const void* data, std::size_t size, bool force)
{
    std::string error;
    return output_write_file(path, data, size, force, &error) ? tool_exit_ok : fail(error);
}

// The bytes of the entry, read by its size in the directory.
bool read_entry(const std::string& package, const std::string& entry, std::vector<std::uint8_t>* out,
                std::string* error)
{
    // package_find and read_package_entry are given only the entry's name, so they read from the
    // package opened here; a failed open is reported in the shared package wording.
    if (!package_open(package.c_str())) {
        *error = tool_package_message(package);
        return false;
    }
    // A negative index means the package has no entry by that name.
    if (package_find(entry.c_str()) < 0) {
        *error = "no entry " + tool_quote(entry) + " in " + tool_quote(package);
        return false;
    }
    // A false result is reported as the entry being cut short; out holds whatever was read.
    const bool whole = read_package_entry(entry, out);
    if (!whole) *error = "Can't read " + tool_quote(entry) + " in " + tool_quote(package) + ": cut short";
    return whole;
}

// Built in main from the parsed options: an option that was not given is an empty string and force
// is false.
struct Args {
    std::vector<std::string> positional;
    std::string              package, output;
    bool                     force = false;
    std::string              order;
};

// For each frame of the animation entry name, the show times at which the running order shows
// it ("94.65 s, 130.20 s"), as the notes of its keys; empty when the order does not play it.
std::vector<std::string> frame_notes(const RunningOrder& order, const std::string& name, int frame_count)
{
    // A negative animation index means no row plays this entry, and the result is empty; otherwise
    // there is one note per frame, left empty for a frame never shown. Times 94.65 and 130.2 for
    // frame j give "94.65 s, 130.20 s".
    const int animation = running_order_animation(order, name);
    if (animation < 0) return {};
    std::vector<std::string> notes(static_cast<std::size_t>(frame_count));
    for (int j = 0; j < frame_count; ++j)
        for (const double t : running_order_frame_times(order, animation, j, frame_count)) {
            char time[32];
            std::snprintf(time, sizeof time, "%.2f s", t);
            notes[j] += (notes[j].empty() ? "" : ", ") + std::string(time);
        }
    return notes;
}

// The notes of the animation's keys from the running order at hand: the text --order names, or
// the package's. A package whose order cannot be read gets a note and no times.
int dump_notes(const Args& a, const AniFile& ani, std::vector<std::string>* notes, std::string* error)
{
    RunningOrder order;
    if (!a.order.empty()) {
        std::vector<std::uint8_t> bytes;
        if (!read_input_file(a.order, &bytes, error) ||
            !running_order_text_read(std::string(bytes.begin(), bytes.end()), a.order, &order, error))
            return 0;
    } else if (a.package.empty() || !running_order_load(&order, nullptr, error)) {
        if (!a.package.empty())
            tool_note(tool_quote(a.package) + ": " + *error + "; no show times written");
        return 1;
    }
    // A file is matched by its base name and a package entry by the name given, both lowercased,
    // so "dir/WALK.ANI" is looked up as "walk.ani".
    std::string name = a.package.empty() ? std::filesystem::path(a.positional[0]).filename().string() : a.positional[0];
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    *notes = frame_notes(order, name, ani.frame_count);
    // Only an order the user named earns this note; a package's order that does not play the entry
    // stays silent.
    if (notes->empty() && !a.order.empty())
        tool_note(tool_quote(name) + " is played by no row of " + tool_quote(a.order) + "; no show times written");
    return 1;
}

// The order of steps matters: the file or entry is read and decoded before the notes, and with
// --package reading it leaves the package open for dump_notes.
int run_dump(const Args& a)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    const std::string source =
        tool_quote(a.positional[0]) + (a.package.empty() ? "" : " in " + tool_quote(a.package));
    // With --package the single argument is the entry's name in the package, not a path.
    if (a.package.empty() ? !read_input_file(a.positional[0], &bytes, &error)
                          : !read_entry(a.package, a.positional[0], &bytes, &error))
        return fail(error);
    AniFile ani;
    const std::string why = ani_file_decode(bytes.data(), bytes.size(), &ani);
    if (!why.empty()) return fail("Can't read " + source + ": " + why);
    std::vector<std::string> notes;
    if (!dump_notes(a, ani, &notes, &error)) return fail(error);
    const std::string text = ani_text_write(ani, notes);
    if (!a.output.empty()) return write_output(a.output, text.data(), text.size(), a.force);
    // The flush is checked too, so a write that fails only when the buffer is emptied still ends
    // with status 1.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return fail("standard output: cannot be written");
    return tool_exit_ok;
}

int run_build(const Args& a)
{
    // The parser knows no required options, so the missing -o is caught here as a usage error
    // before anything is read.
    if (a.output.empty()) return usage_error("build needs -o FILE.ani");
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!read_input_file(a.positional[0], &bytes, &error)) return fail(error);
    AniFile ani;
    // Messages about a text read from "-" name it "standard input" rather than "-".
    const std::string shown = a.positional[0] == "-" ? "standard input" : a.positional[0];
    if (!ani_text_read(std::string(bytes.begin(), bytes.end()), shown, &ani, &error)) return fail(error);
    const std::vector<std::uint8_t> out = ani_file_encode(ani);
    return write_output(a.output, out.data(), out.size(), a.force);
}

// The size of the picture NAME of the figure text's folder: FOLDER/NAME.png, else FOLDER/NAME.pcx,
// beside the text.
bool picture_size(const std::filesystem::path& folder, const std::string& name, RigPicture* size)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (read_input_file((folder / (name + ".png")).string(), &bytes, &error)) {
        PngPicture png;
        if (!png_read_bytes(bytes.data(), bytes.size(), &png, &error)) return false;
        *size = {png.width, png.height};
        return true;
    }
    IndexedPicture pcx;
    if (!read_input_file((folder / (name + ".pcx")).string(), &bytes, &error) ||
        !picture_from_pcx(bytes.data(), bytes.size(), &pcx, &error))
        return false;
    *size = {pcx.width, pcx.height};
    return true;
}

int run_compile(const Args& a)
{
    // Both the needed -o and the exclusion of --order with --package are checked here, since the
    // option table cannot express them.
    if (a.output.empty()) return usage_error("compile needs -o FILE.ani");
    if (!a.order.empty() && !a.package.empty()) return usage_error("give --order or --package, not both");
    const std::filesystem::path source(a.positional[0]);
    // The stem is empty when the file name lacks the figure text ending, and such a file is
    // refused before it is read.
    const std::string stem = figure_text_stem(source.filename().string());
    if (stem.empty()) return usage_error(tool_quote(a.positional[0]) + " is no figure text: its name ends in " + figure_text_ext);
    std::vector<std::uint8_t> bytes;
    std::string error;
    FigureText text;
    if (!read_input_file(a.positional[0], &bytes, &error) ||
        !figure_text_read(std::string(bytes.begin(), bytes.end()), a.positional[0], &text, &error))
        return fail(error);

    RunningOrder order = running_order_builtin();
    std::string order_name = "the built-in running order";
    const std::filesystem::path beside = source.parent_path() / running_order_text_file;
    // The running order file is --order when given; else the running order text beside the figure
    // text, but only when it exists and no --package was given; else none, leaving the package's
    // order or the built-in one.
    const std::string order_file = !a.order.empty() ? a.order : std::filesystem::exists(beside) && a.package.empty() ? beside.string() : "";
    if (!order_file.empty()) {
        if (!read_input_file(order_file, &bytes, &error) ||
            !running_order_text_read(std::string(bytes.begin(), bytes.end()), order_file, &order, &error))
            return fail(error);
        order_name = tool_quote(order_file);
    } else if (!a.package.empty()) {
        bool from_entry = false;
        if (!package_open(a.package.c_str())) return fail(tool_package_message(a.package));
        // from_entry tells whether the package held its own order; when it did not, the order
        // loaded is named as the built-in one.
        if (!running_order_load(&order, &from_entry, &error)) return fail(tool_quote(a.package) + ": " + error);
        order_name = from_entry ? "the running order of " + tool_quote(a.package) : order_name;
    }

    // The entry name is the lowercased stem plus ".ani", so "Walk.fig.json" is compiled as
    // "walk.ani", the same lowercase form dump looks up.
    std::string entry = stem + ".ani";
    for (char& c : entry) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // text.folder is taken relative to the figure text's own directory, and every picture is
    // looked up there.
    const std::filesystem::path folder = source.parent_path() / text.folder;
    AniFile ani;
    FigureFrames frames;
    // figure_compile passes only picture names; the folder is bound here.
    const auto size_of = [&](const std::string& name, RigPicture* size) { return picture_size(folder, name, size); };
    if (!figure_compile(text, a.positional[0], size_of, order, entry, &ani, &error, &frames)) return fail(error);
    if (!frames.played)
        tool_note(tool_quote(entry) + " is played by no row of " + order_name + "; its " +
                  std::to_string(frames.count) + " frames are 1/fps apart from the scene's start");
    const std::vector<std::uint8_t> out = ani_file_encode(ani);
    return write_output(a.output, out.data(), out.size(), a.force);
}

}  // namespace

int main(int argc, char** argv)
{
    output_clean_up_on_signals();
    ToolArgs args;
    if (const int status = tool_args_start(kvl_ani, tool_help, argc, argv, &args); status >= 0)
        return status;
    // Reading an absent option with operator[] inserts an empty string into args.options, which is
    // what Args expects for an option not given.
    const Args a{args.positional, args.options["--package"], args.options["-o"], args.options.count("--force") > 0,
                 args.options["--order"]};
    if (args.command == "compile") return run_compile(a);
    // A negative status means the parser accepted one of the three commands, so anything that is
    // not compile or dump is build.
    return args.command == "dump" ? run_dump(a) : run_build(a);
}
