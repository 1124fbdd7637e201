// main.cpp -- kvl-pack: creates, lists, unpacks and checks package files.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "check.h"
#include "check_order.h"
#include "extract.h"
#include "show_folder.h"
#include "input_file.h"
#include "mp3_length.h"
#include "order.h"
#include "output.h"
#include "image/pcx.h"
#include "package/pack.h"
#include "package/package.h"
#include "tool_args.h"
#include "tool_message.h"
#include "watch_build.h"

namespace {

namespace fs = std::filesystem;

// The general help, handed to tool_args_start together with kvl_pack; each command's own details
// live in the help texts of kvl_pack below.
const char* const tool_help =
    "usage: kvl-pack COMMAND ARGS...\n"
    "\n"
    "Creates, lists, unpacks and checks package files.\n"
    "\n"
    "commands:\n"
    "  create OUT.dat DIR [--force]        pack every regular file under DIR\n"
    "  build SHOWDIR OUT.dat [--force] [--watch]\n"
    "                                      convert and pack a show folder, then check it\n"
    "  list PKG                            print offset, size and name of each entry\n"
    "  extract PKG DIR [NAME...] [--force] write entries as files under DIR\n"
    "  check PKG [--music MP3]             report every problem in the package\n"
    "  order PKG [-o TEXT] [--force]       print the package's running order as text\n"
    "\n"
    "Run \"kvl-pack COMMAND --help\" for a command's details.\n"
    "Exit status: 0 done, 1 failed, 2 wrong usage.\n";

// Each command carries its synopsis, two bounds on its positional arguments and its help text.
// main indexes args.positional without checking, so the bounds must cover every a[i] it reads for
// that command; extract's -1 leaves its trailing NAME list open. Each option carries the kind of
// value it takes and the commands, separated by spaces, that accept it. That is why
// --alpha-threshold, --dither and --reduce only ever reach main with build.
const ToolSpec kvl_pack = {
    "kvl-pack",
    {
        {"create", "OUT.dat DIR [--force]", 2, 2,
         "Packs every regular file under DIR into OUT.dat. Entry names are the paths relative to DIR\n"
         "with \"/\" between folders, stored in byte order. Names must be lower case, at most 27\n"
         "bytes and 7-bit ASCII; a bad name stops the command before anything is written. The\n"
         "package is written to a temporary file that replaces OUT.dat only when complete.\n"
         "\n"
         "  --force   replace an existing OUT.dat\n"},
        {"build", "SHOWDIR OUT.dat [--force] [--watch] [--music MP3] [--reduce | --dither] [--alpha-threshold N]", 2, 2,
         std::string("Packs a show folder as kvl-gen --export writes it: each NAME.json animation text becomes\n"
                     "the entry NAME.ani (the text kvl-ani reads), each .png picture a .pcx entry, .pcx and any\n"
                     "other file as they are; hidden files and editor backups (NAME~) are skipped. The .png\n"
                     "pictures of one folder are put onto the palette the show draws them with: that of the\n"
                     "picture of the animation's last object, which takes no new colour when it is a .pcx;\n"
                     "else the one most of the folder's indexed pictures carry. An indexed picture with that\n"
                     "palette keeps its indices, any other is put onto it by colour (a colour it lacks takes an\n"
                     "index no picture uses). In an RGB picture pixels below the alpha threshold, or without any\n"
                     "the colour of index 0, are see-through.\n"
                     "show.json is the running order (docs/show-format.md), packed as the entry show.run;\n"
                     "without it the package plays the built-in one. A line says which.\n"
                     "Then the checks of \"check\" run on the package. Every problem is listed after the file\n"
                     "it comes from, and OUT.dat is written only when there is none: \"OUT.dat: ok N entries\".\n"
                     "Warnings are listed too, and do not stop the build.\n"
                     "\n"
                     "  --force               replace an existing OUT.dat\n"
                     "  --watch               after the build, watch SHOWDIR and build again on each change,\n"
                     "                        converting only the files that changed; one line per rebuild,\n"
                     "                        and a failed one leaves the last good OUT.dat; Ctrl-C ends\n"
                     "  --music MP3           the soundtrack: warn when it is shorter than the show or more\n"
                     "                        than a few seconds longer\n") +
             picture_options_help},
        {"list", "PKG", 1, 1,
         "Prints one line per entry in directory order: offset, size and name, separated by\n"
         "single spaces.\n"},
        {"extract", "PKG DIR [NAME...] [--force]", 2, -1,
         "Writes the named entries (any letter case), or all entries, as files under DIR, making\n"
         "folders as needed. Names that would lead outside DIR are refused, symbolic links below DIR\n"
         "are never followed, and nothing is written when any entry is refused.\n"
         "The running order show.run is written as its text, show.json, so that the folder builds\n"
         "the same package again.\n"
         "\n"
         "  --force   replace existing files\n"},
        {"check", "PKG [--music MP3]", 1, 1,
         "Checks the package's structure: entry count, directory, names (zero byte, lower case,\n"
         "7-bit ASCII, strict byte order, none twice) and offsets (inside the file, never\n"
         "decreasing). Then every .ani entry: header and object records within the entry, folder\n"
         "field with its zero byte, each object's picture present, decodable and small enough.\n"
         "Then the running order, the package's show.run (docs/show-format.md): every animation it\n"
         "names present and loadable, every row's frame below its animation's frame count. Without\n"
         "show.run, when the package holds any animation of the built-in show, all of them, each\n"
         "with enough frames for the built-in order. Warnings: .ani entries that no row plays, fades\n"
         "that never apply or leave a scene black and, with --music, a soundtrack shorter than the\n"
         "show or more than a few seconds longer.\n"
         "Pictures are decoded silently. Prints each problem and warning on its own line after the\n"
         "package path; exits 1 when there is a problem, else prints \"PKG: ok N entries\" and\n"
         "exits 0.\n"
         "\n"
         "  --music MP3   the soundtrack to hold the show's length against\n"},
        {"order", "PKG [-o TEXT] [--force]", 1, 1,
         "Prints the package's running order as the text show.json (docs/show-format.md), the same\n"
         "text kvl-pack build reads: its show.run entry, or, when it has none, the built-in order it\n"
         "plays (a note on standard error says so).\n"
         "\n"
         "  -o TEXT   write the text to the file TEXT\n"
         "  --force   replace an existing TEXT\n"},
    },
    {{"--force", ToolValue::none, "create build extract order"},
     {"--music", ToolValue::path, "build check"},
     {"-o", ToolValue::path, "order"},
     {"--reduce", ToolValue::none, "build"},
     {"--dither", ToolValue::none, "build"},
     {"--alpha-threshold", ToolValue::text, "build"},
     {"--watch", ToolValue::none, "build"}},
};

// Uses lstat, so the link itself is tested. A symbolic link at path counts as existing even when
// what it points to is gone, and create or build refuses it without --force.
bool path_exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Every regular file under dir, named by its path relative to dir, with its bytes. The package
// being written (out) is left out, when an earlier run left it inside dir; anything else that is
// not a regular file is skipped with a note. Empty, or the message of a failure.
std::string read_folder(const std::string& dir, const std::string& out, std::vector<PackFile>* files)
{
    std::error_code ec;
    // is_directory follows a link to a folder. A missing dir gives false here and the "not a
    // folder" message, not the error code's text.
    if (!fs::is_directory(dir, ec)) return "Can't read " + tool_quote(dir) + ": not a folder";
    std::vector<std::string> names;
    // The walk stops at its first error, and that error is reported after the loop. The recursive
    // iterator does not descend through linked folders by default.
    fs::recursive_directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // symlink_status does not follow the link. A link to a file is therefore "not a regular
        // file" and is skipped with a note.
        const fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        // Folders are entered by the iterator itself and never become entries.
        if (fs::is_directory(st)) continue;
        if (!fs::is_regular_file(st)) {
            tool_note(tool_quote(it->path().string()) + ": skipped, not a regular file");
            continue;
        }
        std::error_code same_ec;
        // This test uses its own error code so that a failure does not end the walk. When out does
        // not exist yet, equivalent fails, returns false and the file is kept. On a second "create
        // dir/pkg.dat dir" the first run's pkg.dat is left out.
        if (fs::equivalent(it->path(), out, same_ec)) continue;
        // The names always use "/" between folders. The file show/a/b.pcx under dir "show" becomes
        // "a/b.pcx".
        names.push_back(it->path().lexically_relative(dir).generic_string());
    }
    if (ec) return "Can't read " + tool_quote(dir) + ": " + ec.message();
    // Byte order of the names, so that messages and notes come in the same order on every run.
    std::sort(names.begin(), names.end());
    // Cleared so that nothing from the caller's vector mixes with this folder's files.
    files->clear();
    for (const std::string& name : names) {
        PackFile f{name, {}};
        std::string error;
        // On a read failure the vector holds only the files read so far; both callers stop on the
        // message.
        if (!read_input_file((fs::path(dir) / name).string(), &f.data, &error)) return error;
        files->push_back(std::move(f));
    }
    return {};
}

// The one refusal message that create and build share for an existing OUT.dat without --force.
std::string refuse_existing(const std::string& out)
{
    return tool_quote(out) + " already exists; use --force to replace it";
}

int run_create(const std::string& out, const std::string& dir, bool force)
{
    // The refusal comes before the folder is read, so nothing is read or written when out already
    // exists.
    if (!force && path_exists(out)) return fail(refuse_existing(out));
    std::vector<PackFile> files;
    const std::string error_reading = read_folder(dir, out, &files);
    if (!error_reading.empty()) return fail(error_reading);
    std::vector<std::string> problems;
    // Every name is checked before any message is printed, so one run reports all bad names, each
    // by its path under dir.
    for (const PackFile& f : files) {
        const std::string problem = pack_name_problem(f.name);
        if (!problem.empty()) problems.push_back((fs::path(dir) / f.name).string() + ": " + problem);
    }
    for (const std::string& p : problems) tool_note(p);
    if (!problems.empty()) return tool_exit_failure;
    // Checked after the names, so a folder whose files were all skipped ends with "no files to
    // pack".
    if (files.empty()) return fail(tool_quote(dir) + ": no files to pack");

    std::string error;
    std::vector<std::uint8_t> package;
    // The files are moved into pack_bytes and must not be used after this. Because of the
    // short-circuit, nothing is written when packing fails.
    if (!pack_bytes(std::move(files), &package, &error) ||
        !output_write_file(out, package.data(), package.size(), force, &error)) {
        return fail(error);
    }
    return tool_exit_ok;
}

// The soundtrack's length for the checks, -1 without one. 1, or 0 with the message.
int music_length(const std::string& music, double* seconds, std::string* error)
{
    *seconds = -1.0;
    // The bool becomes the int 1 or 0. An empty music gives 1 with seconds left at -1, so the
    // checks run without a soundtrack; otherwise mp3_length decides.
    return music.empty() || mp3_length(music, seconds, error);
}

// One build of the show folder dir into out, with the conversions of cache when given: the
// problems listed by the file they come from, out replaced only when there is none. In quiet mode
// (a rebuild of --watch) the notes and the running order's line are left out, as they were said at
// the first build. Returns the exit status.
int build_once(const std::string& dir, const std::string& out, bool force, double music_seconds,
               const PaletteRules& rules, ShowFolderCache* cache, bool quiet)
{
    std::vector<PackFile> files;
    // out is passed so that a package left inside the show folder by an earlier build is not
    // packed again.
    const std::string error_reading = read_folder(dir, out, &files);
    if (!error_reading.empty()) return fail(error_reading);

    ShowFolderBuild build;
    // With a cache, files that did not change keep their earlier conversion; build_once gets
    // nullptr without --watch.
    std::vector<std::string> problems = show_folder_to_package(dir, files, rules, &build, cache);
    if (!quiet) {
        for (const std::string& name : build.skipped)
            tool_note(tool_quote((fs::path(dir) / name).string()) + ": skipped, a hidden file or an editor's backup");
        for (const std::string& note : build.notes) tool_note(note);
    }
    // Problems are printed even in quiet mode; only notes and warnings were already said by the
    // first build.
    for (const std::string& p : problems) tool_note(p);
    if (!problems.empty()) return tool_exit_failure;
    // Conversion can leave no entry at all, for example when every file is hidden or an editor's
    // backup.
    if (build.entries.empty()) return fail(tool_quote(dir) + ": no files to pack");

    std::string error;
    std::vector<std::uint8_t> package;
    OutputFile file;
    // OUT.dat is not touched yet. The package goes to the output's temporary file, which the
    // checks below read.
    if (!pack_bytes(std::move(build.entries), &package, &error) || !output_open(&file, out, force, &error) ||
        !output_write(&file, package.data(), package.size(), &error))
        return fail(error);
    // The checks read the package under its temporary name, before it replaces anything. Their
    // lines start with the entry they are about, which is told by the file it comes from.
    OrderCheck order;
    problems = package_check(file.temporary, music_seconds, &order);
    // In quiet mode only findings that are not warnings are printed, so a rebuild shows new
    // problems without repeating warnings.
    for (const RunningOrderFinding& f : order.findings)
        if (!quiet || !f.warning) tool_note(order_build_line(f, dir, build.running_order_lines, build.source_of));
    // A running-order problem ends the build here: the temporary file is dropped and the function
    // returns before the package's other problems are listed.
    if (order_check_has_problem(order)) {
        output_discard(&file);
        return tool_exit_failure;
    }
    if (!problems.empty()) {
        output_discard(&file);
        for (const std::string& p : problems) {
            // A problem of the form "\"NAME\": text" is told by the file NAME comes from. With
            // source_of mapping intro.ani to intro.json, "\"intro.ani\": frame 3 missing" becomes
            // "DIR/intro.json: frame 3 missing". Any other problem is told by out.
            const std::size_t end = p.starts_with("\"") ? p.find("\": ") : std::string::npos;
            std::string where = out;
            std::string what = p;
            if (end != std::string::npos) {
                const std::string entry = p.substr(1, end - 1);
                const auto it = build.source_of.find(entry);
                where = (fs::path(dir) / (it != build.source_of.end() ? it->second : show_folder_file_name(entry))).string();
                what = p.substr(end + 3);
            }
            tool_note(where + ": " + what);
        }
        return tool_exit_failure;
    }
    // Only now, after every check has passed, does the temporary file replace OUT.dat.
    if (!output_commit(&file, &error)) return fail(error);
    if (!quiet) {
        std::printf("%s\n", order_summary(order, dir).c_str());
        // The count comes from source_of because build.entries was moved into pack_bytes above.
        std::printf("%s: ok %zu entries\n", out.c_str(), build.source_of.size());
    }
    return tool_exit_ok;
}

int run_build(const std::string& dir, const std::string& out, bool force, const std::string& music,
              const PaletteRules& rules, bool watch)
{
    // The refusal also holds with --watch, but only once: the rebuilds below pass force as true,
    // since the first build's own OUT.dat is then in place.
    if (!force && path_exists(out)) return fail(refuse_existing(out));
    double music_seconds;
    std::string music_error;
    // The soundtrack is measured once and its length serves every rebuild.
    if (!music_length(music, &music_seconds, &music_error)) return fail(music_error);
    if (!watch) return build_once(dir, out, force, music_seconds, rules, nullptr, false);

    // Watching: a first build as without --watch, then one after each change, converting only the
    // files that changed. A failed build leaves the last good package in place.
    ShowFolderCache cache;
    // Its status is not looked at: watching begins even after a failed first build, and the next
    // change tries again.
    build_once(dir, out, force, music_seconds, rules, &cache, false);
    std::printf("watching %s; Ctrl-C ends\n", dir.c_str());
    // Flushed so that the line appears at once when standard output is a pipe; the same holds
    // after each rebuild line.
    std::fflush(stdout);
    std::string error;
    // rebuild is called with the names of the files that changed; the time covers build_once
    // alone.
    const int status = watch_show_folder(dir, out, [&](const std::vector<std::string>& changed) {
        const auto started = std::chrono::steady_clock::now();
        const int built = build_once(dir, out, true, music_seconds, rules, &cache, true);
        const long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - started).count());
        std::string what;
        // Joins the names with ", ", for example "a.json, b.png".
        for (const std::string& name : changed) what += (what.empty() ? "" : ", ") + name;
        if (built == tool_exit_ok)
            std::printf("%s: rebuilt in %ld ms (%s changed; %zu converted)\n", out.c_str(), ms, what.c_str(),
                        cache.converted.size());
        else
            std::printf("%s: not rebuilt (%s changed); the last good package stays\n", out.c_str(), what.c_str());
        std::fflush(stdout);
    }, &error);
    // A non-zero status means the watch could not start, and error holds why; an ending signal
    // leads to the line below and exit 0.
    if (status != 0) return fail(error);
    std::printf("stopped watching %s\n", dir.c_str());
    return tool_exit_ok;
}

int run_list(const std::string& path)
{
    // Sizes are read by position, and package_entry_size_at can be negative when the next entry's
    // offset lies before this one's. extract refuses such an entry, while list prints the number
    // as it is.
    if (!package_open(path.c_str())) return fail(tool_package_message(path));
    const PackageEntry* e = package_entries();
    // Sizes by position, as the format defines them, so that any directory lists as stored.
    for (int i = 0; i < package_entry_count(); ++i)
        std::printf("%d %d %s\n", e[i].offset, package_entry_size_at(i), printable_name(e[i].name).c_str());
    return tool_exit_ok;
}

int run_check(const std::string& path, const std::string& music)
{
    double music_seconds;
    std::string error;
    if (!music_length(music, &music_seconds, &error)) return fail(error);
    OrderCheck order;
    const std::vector<std::string> problems = package_check(path, music_seconds, &order);
    // Problems and findings both go to standard output, each after the package path, followed by
    // the ok line, so check's whole report is one stream.
    for (const std::string& p : problems) std::printf("%s: %s\n", path.c_str(), p.c_str());
    for (const RunningOrderFinding& f : order.findings) std::printf("%s: %s\n", path.c_str(), order_check_line(f).c_str());
    if (!problems.empty() || order_check_has_problem(order)) return tool_exit_failure;
    // Opened again only to count the entries for the ok line, which is printed once both lists are
    // empty and the order has no problem.
    if (!package_open(path.c_str())) return fail(tool_package_message(path));
    std::printf("%s: ok %d entries\n", path.c_str(), package_entry_count());
    return tool_exit_ok;
}

int run_order(const std::string& path, const std::string& out, bool force)
{
    std::string text, note, error;
    if (!order_text(path, &text, &note, &error)) return fail(error);
    // The note that the order is the built-in one goes through tool_note, which keeps the text
    // alone on standard output for redirection.
    if (!note.empty()) tool_note(note);
    if (out.empty()) {
        std::fputs(text.c_str(), stdout);
        // The flush result is checked so that a write failure on standard output turns into exit
        // status 1.
        return std::fflush(stdout) == 0 ? tool_exit_ok : fail("Can't write the text: standard output failed");
    }
    // An empty out means standard output, handled above; a file obeys --force like create's
    // OUT.dat.
    return output_write_file(out, text.data(), text.size(), force, &error) ? tool_exit_ok : fail(error);
}

}  // namespace

int main(int argc, char** argv)
{
    // Called first, before any command can open an output file.
    output_clean_up_on_signals();
    ToolArgs args;
    // A status of 0 or more ends the run here, before any command; only a negative one lets a
    // command run.
    if (const int status = tool_args_start(kvl_pack, tool_help, argc, argv, &args); status >= 0)
        return status;
    PaletteRules rules;
    // The option is read for any command, but only build accepts it. A value that is not a whole
    // number from 0 to 255 is a usage error.
    if (args.options.count("--alpha-threshold") &&
        !picture_alpha_threshold_read(args.options["--alpha-threshold"], &rules.alpha_threshold))
        return usage_error("--alpha-threshold needs a whole number from 0 to 255");
    rules.dither = args.options.count("--dither") > 0;
    // --dither implies --reduce: dither alone sets both flags.
    rules.reduce = rules.dither || args.options.count("--reduce") > 0;
    // Standard output holds the tool's own lines; the decoder's line per picture would mix in.
    pcx_report_pictures(0);
    const std::vector<std::string>& a = args.positional;
    const bool force = args.options.count("--force") > 0;
    // create is dispatched before music is read because it takes no --music.
    if (args.command == "create") return run_create(a[0], a[1], force);
    const std::string music = args.options.count("--music") ? args.options["--music"] : "";
    if (args.command == "build") return run_build(a[0], a[1], force, music, rules, args.options.count("--watch") > 0);
    if (args.command == "list") return run_list(a[0]);
    // Every positional argument from the third on is an entry name; none means all entries.
    if (args.command == "extract") return extract_package(a[0], a[1], {a.begin() + 2, a.end()}, force);
    if (args.command == "order") return run_order(a[0], args.options.count("-o") ? args.options["-o"] : "", force);
    // Any command not matched above runs check.
    return run_check(a[0], music);
}
