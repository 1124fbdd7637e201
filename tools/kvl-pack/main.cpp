// main.cpp -- kvl-pack: creates, lists, unpacks and checks package files.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "check.h"
#include "check_ani.h"
#include "extract.h"
#include "output.h"
#include "package/pack.h"
#include "package/package.h"

namespace {

namespace fs = std::filesystem;

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

const char* const tool_help =
    "usage: kvl-pack COMMAND ARGS...\n"
    "\n"
    "Creates, lists, unpacks and checks package files.\n"
    "\n"
    "commands:\n"
    "  create OUT.dat DIR [--force]        pack every regular file under DIR\n"
    "  list PKG                            print offset, size and name of each entry\n"
    "  extract PKG DIR [NAME...] [--force] write entries as files under DIR\n"
    "  check PKG                           report every problem in the package\n"
    "\n"
    "Run \"kvl-pack COMMAND --help\" for a command's details.\n"
    "Exit status: 0 done, 1 failed, 2 wrong usage.\n";

struct Command {
    const char* name;
    const char* usage;   // the arguments after the command's name
    const char* help;
    int min_args, max_args;   // positional arguments; -1: no upper limit
    bool takes_force;
};

const Command commands[] = {
    {"create", "OUT.dat DIR [--force]",
     "Packs every regular file under DIR into OUT.dat. Entry names are the paths relative to DIR\n"
     "with \"/\" between folders, stored in byte order. Names must be lower case, at most 27\n"
     "bytes and 7-bit ASCII; a bad name stops the command before anything is written. The\n"
     "package is written to a temporary file that replaces OUT.dat only when complete.\n"
     "\n"
     "  --force   replace an existing OUT.dat\n",
     2, 2, true},
    {"list", "PKG",
     "Prints one line per entry in directory order: offset, size and name, separated by\n"
     "single spaces.\n",
     1, 1, false},
    {"extract", "PKG DIR [NAME...] [--force]",
     "Writes the named entries (any letter case), or all entries, as files under DIR, making\n"
     "folders as needed. Names that would lead outside DIR are refused, symbolic links below DIR\n"
     "are never followed, and nothing is written when any entry is refused.\n"
     "\n"
     "  --force   replace existing files\n",
     2, -1, true},
    {"check", "PKG",
     "Checks the package's structure: entry count, directory, names (zero byte, lower case,\n"
     "7-bit ASCII, strict byte order, none twice) and offsets (inside the file, never\n"
     "decreasing). Then every .ani entry: header and object records within the entry, folder\n"
     "field with its zero byte, each object's picture present, decodable and small enough; and,\n"
     "when the package holds any animation of the show, all twelve of them, each with enough\n"
     "frames for the show schedule.\n"
     "Pictures are decoded silently. Prints each problem on its own line after the package\n"
     "path and exits 1, or prints \"PKG: ok N entries\" and exits 0.\n",
     1, 1, false},
};

int usage_error(const Command* c, const std::string& message)
{
    std::fprintf(stderr, "kvl-pack: %s\n", message.c_str());
    if (c)
        std::fprintf(stderr, "usage: kvl-pack %s %s\n", c->name, c->usage);
    else
        std::fprintf(stderr, "usage: kvl-pack COMMAND ARGS... (kvl-pack --help lists the commands)\n");
    return exit_usage;
}

int failure(const std::string& message)
{
    std::fprintf(stderr, "kvl-pack: %s\n", message.c_str());
    return exit_failure;
}

bool path_exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

int run_create(const std::string& out, const std::string& dir, bool force)
{
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return failure(dir + ": not a folder");
    if (!force && path_exists(out)) return failure(out + " already exists; use --force to replace it");

    std::vector<std::string> names;
    std::vector<std::string> problems;
    fs::recursive_directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        if (fs::is_directory(st)) continue;
        const std::string name = it->path().lexically_relative(dir).generic_string();
        if (!fs::is_regular_file(st)) {
            std::fprintf(stderr, "kvl-pack: %s: skipped, not a regular file\n", it->path().c_str());
            continue;
        }
        // A package left inside DIR by an earlier run is not packed into the new one.
        std::error_code same_ec;
        if (fs::equivalent(it->path(), out, same_ec)) continue;
        const std::string problem = pack_name_problem(name);
        if (!problem.empty()) problems.push_back(it->path().string() + ": " + problem);
        names.push_back(name);
    }
    if (ec) return failure(dir + ": " + ec.message());
    for (const std::string& p : problems) std::fprintf(stderr, "kvl-pack: %s\n", p.c_str());
    if (!problems.empty()) return exit_failure;
    if (names.empty()) return failure(dir + ": no files to pack");

    std::vector<PackFile> files;
    for (const std::string& name : names) {
        const fs::path source = fs::path(dir) / name;
        std::ifstream in(source, std::ios::binary);
        PackFile f{name, std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {})};
        if (!in && !in.eof()) return failure(source.string() + ": cannot be read");
        files.push_back(std::move(f));
    }
    std::string error;
    std::vector<std::uint8_t> package;
    if (!pack_bytes(std::move(files), &package, &error) ||
        !output_write_file(out, package.data(), package.size(), force, &error)) {
        if (!force && error.find("already exists") != std::string::npos) error += "; use --force to replace it";
        return failure(error);
    }
    return exit_ok;
}

int run_list(const std::string& path)
{
    if (!package_open(path.c_str())) return failure(path + ": " + package_error());
    const PackageEntry* e = package_entries();
    // Sizes by position, as the format defines them, so that any directory lists as stored.
    for (int i = 0; i < package_entry_count(); ++i)
        std::printf("%d %d %s\n", e[i].offset, package_entry_size_at(i), printable_name(e[i].name).c_str());
    return exit_ok;
}

int run_check(const std::string& path)
{
    // In order; each runs only when those before it found nothing, so checks of the entries'
    // contents may rely on a sound structure and open the package with package_open.
    const PackageChecker checkers[] = {check_package_structure, check_animations};
    std::vector<std::string> problems;
    for (const PackageChecker check : checkers) {
        problems = check(path);
        if (!problems.empty()) break;
    }
    for (const std::string& p : problems) std::printf("%s: %s\n", path.c_str(), p.c_str());
    if (!problems.empty()) return exit_failure;
    if (!package_open(path.c_str())) return failure(path + ": " + package_error());
    std::printf("%s: ok %d entries\n", path.c_str(), package_entry_count());
    return exit_ok;
}

}  // namespace

int main(int argc, char** argv)
{
    output_clean_up_on_signals();
    if (argc < 2) return usage_error(nullptr, "no command given");
    const std::string name = argv[1];
    if (name == "--help" || name == "-h") {
        std::fputs(tool_help, stdout);
        return exit_ok;
    }
    const Command* command = nullptr;
    for (const Command& c : commands)
        if (name == c.name) command = &c;
    if (!command) return usage_error(nullptr, "unknown command \"" + name + "\"");

    std::vector<std::string> args;
    bool force = false;
    bool options_done = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (options_done || a.empty() || a[0] != '-' || a == "-") {
            args.push_back(a);
        } else if (a == "--") {
            options_done = true;
        } else if (a == "--help" || a == "-h") {
            std::printf("usage: kvl-pack %s %s\n\n%s", command->name, command->usage, command->help);
            return exit_ok;
        } else if (a == "--force" && command->takes_force) {
            force = true;
        } else {
            return usage_error(command, "unknown option \"" + a + "\"");
        }
    }
    const int n = static_cast<int>(args.size());
    if (n < command->min_args) return usage_error(command, "missing arguments");
    if (command->max_args >= 0 && n > command->max_args) return usage_error(command, "too many arguments");

    if (name == "create") return run_create(args[0], args[1], force);
    if (name == "list") return run_list(args[0]);
    if (name == "extract") return extract_package(args[0], args[1], {args.begin() + 2, args.end()}, force);
    return run_check(args[0]);
}
