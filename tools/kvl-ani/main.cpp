// main.cpp -- kvl-ani: an animation as JSON text and back (docs/ani-format.md).
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ani_file.h"
#include "ani_text.h"
#include "input_file.h"
#include "output.h"
#include "package/package.h"
#include "running_order_text.h"
#include "tool_message.h"
#include "tool_args.h"

namespace {

const char* const tool_help =
    "usage: kvl-ani dump FILE.ani [--order SHOW.json] [-o TEXT] [--force]\n"
    "       kvl-ani dump --package PKG ENTRY [--order SHOW.json] [-o TEXT] [--force]\n"
    "       kvl-ani build TEXT -o FILE.ani [--force]\n"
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
    "\n"
    "  -o PATH          the file to write\n"
    "  --force          replace an existing file\n"
    "  --order TEXT     the running order whose show times dump writes beside the keys\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 wrong usage.\n";

int usage_error(const std::string& message)
{
    std::fprintf(stderr, "kvl-ani: %s\nusage: kvl-ani dump FILE.ani | dump --package PKG ENTRY | build TEXT -o FILE.ani "
                         "(kvl-ani --help tells more)\n",
                 message.c_str());
    return tool_exit_usage;
}

int failure(const std::string& message)
{
    std::fprintf(stderr, "kvl-ani: %s\n", message.c_str());
    return tool_exit_failure;
}

int write_output(const std::string& path, const void* data, std::size_t size, bool force)
{
    std::string error;
    return output_write_file(path, data, size, force, &error) ? tool_exit_ok : failure(error);
}

// The bytes of the entry, read by its size in the directory.
bool read_entry(const std::string& package, const std::string& entry, std::vector<std::uint8_t>* out,
                std::string* error)
{
    if (!package_open(package.c_str())) {
        *error = tool_package_message(package);
        return false;
    }
    if (package_find(entry.c_str()) < 0) {
        *error = "no entry " + tool_quote(entry) + " in " + tool_quote(package);
        return false;
    }
    out->assign(static_cast<std::size_t>(package_entry_size(entry.c_str())), 0);
    FILE* f = package_open_file(entry.c_str());
    const bool whole = f && std::fread(out->data(), 1, out->size(), f) == out->size();
    if (f) std::fclose(f);
    if (!whole) *error = "Can't read " + tool_quote(entry) + " in " + tool_quote(package) + ": cut short";
    return whole;
}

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
            std::fprintf(stderr, "kvl-ani: %s: %s; no show times written\n", tool_quote(a.package).c_str(), error->c_str());
        return 1;
    }
    std::string name = a.package.empty() ? std::filesystem::path(a.positional[0]).filename().string() : a.positional[0];
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    *notes = frame_notes(order, name, ani.frame_count);
    if (notes->empty() && !a.order.empty())
        std::fprintf(stderr, "kvl-ani: %s is played by no row of %s; no show times written\n", tool_quote(name).c_str(),
                     tool_quote(a.order).c_str());
    return 1;
}

int run_dump(const Args& a)
{
    if (a.positional.size() != 1)
        return usage_error(a.package.empty() ? "dump takes one FILE.ani" : "dump --package PKG takes one ENTRY");
    std::vector<std::uint8_t> bytes;
    std::string error;
    const std::string source =
        tool_quote(a.positional[0]) + (a.package.empty() ? "" : " in " + tool_quote(a.package));
    if (a.package.empty() ? !read_input_file(a.positional[0], &bytes, &error)
                          : !read_entry(a.package, a.positional[0], &bytes, &error))
        return failure(error);
    AniFile ani;
    const std::string why = ani_file_decode(bytes.data(), bytes.size(), &ani);
    if (!why.empty()) return failure("Can't read " + source + ": " + why);
    std::vector<std::string> notes;
    if (!dump_notes(a, ani, &notes, &error)) return failure(error);
    const std::string text = ani_text_write(ani, notes);
    if (!a.output.empty()) return write_output(a.output, text.data(), text.size(), a.force);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return failure("standard output: cannot be written");
    return tool_exit_ok;
}

int run_build(const Args& a)
{
    if (a.positional.size() != 1) return usage_error("build takes one TEXT");
    if (a.output.empty()) return usage_error("build needs -o FILE.ani");
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!read_input_file(a.positional[0], &bytes, &error)) return failure(error);
    AniFile ani;
    const std::string shown = a.positional[0] == "-" ? "standard input" : a.positional[0];
    if (!ani_text_read(std::string(bytes.begin(), bytes.end()), shown, &ani, &error)) return failure(error);
    const std::vector<std::uint8_t> out = ani_file_encode(ani);
    return write_output(a.output, out.data(), out.size(), a.force);
}

}  // namespace

int main(int argc, char** argv)
{
    output_clean_up_on_signals();
    ToolArgs args;
    const std::string wrong = tool_args_parse(argc, argv, {"dump", "build"},
                                              {{"-o", true, nullptr}, {"--force", false, nullptr}, {"--package", true, "dump"},
                                               {"--order", true, "dump"}},
                                              &args);
    if (!wrong.empty()) return usage_error(wrong);
    if (args.help) {
        std::fputs(tool_help, stdout);
        return tool_exit_ok;
    }
    const Args a{args.positional, args.options["--package"], args.options["-o"], args.options.count("--force") > 0,
                 args.options["--order"]};
    return args.command == "dump" ? run_dump(a) : run_build(a);
}
