// extract.cpp -- "kvl-pack extract": package entries to files, never outside the target folder.
#include "extract.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "check.h"
#include "output.h"
#include "output_folder.h"
#include "package/pack.h"
#include "package/package.h"
#include "running_order_text.h"
#include "tool_args.h"
#include "tool_message.h"

namespace {

struct Target {
    std::string  name;
    std::int32_t offset;
    std::int32_t size;
    std::string  file;       // the file written: the name, or show.json for the running order
    std::string  text;       // the running order's text, written in place of the entry's bytes
};

// The running order's entry becomes its text, which kvl-pack build turns back into the same
// bytes. A damaged one is kept as it is, with a note: nothing of the package is lost.
void running_order_as_text(const std::string& package_path, Target* t)
{
    RunningOrder order;
    std::string why;
    if (running_order_load(&order, nullptr, &why)) {
        t->file = running_order_text_file;
        t->text = running_order_text_write(order);
        return;
    }
    tool_note(tool_quote(package_path) + ": entry " + why + "; written as it is");
}

// Copies the entry's bytes (or writes its text) into the file; without overwrite the final rename
// itself refuses a target that appeared meanwhile.
std::string write_entry(FILE* package, const OutputFolder& folder, const Target& t, bool overwrite)
{
    OutputFile out;
    std::string error;
    if (!output_folder_file(folder, t.file, overwrite, &out, &error)) return error;
    if (t.file != t.name) {
        if (!output_write(&out, t.text.data(), t.text.size(), &error)) return error;
        return output_commit(&out, &error) ? std::string() : error;
    }
    if (std::fseek(package, t.offset, SEEK_SET) != 0) {
        output_abandon(&out, "cannot read the package", &error);
        return error;
    }
    char buf[65536];
    for (std::int32_t left = t.size; left > 0;) {
        const std::size_t want = std::min<std::size_t>(sizeof buf, std::size_t(left));
        if (std::fread(buf, 1, want, package) != want) {
            output_abandon(&out, "the package ends inside the entry", &error);
            return error;
        }
        if (!output_write(&out, buf, want, &error)) return error;
        left -= static_cast<std::int32_t>(want);
    }
    if (output_commit(&out, &error)) return {};
    return error;
}

}  // namespace

int extract_package(const std::string& package_path, const std::string& dir,
                    const std::vector<std::string>& names, bool overwrite)
{
    if (!package_open(package_path.c_str())) return fail(tool_package_message(package_path));

    // Sizes come from positions, as the format defines them, so an unsorted directory still
    // extracts what its offsets say.
    const PackageEntry* entries = package_entries();
    const int count = package_entry_count();
    std::vector<int> positions;
    std::vector<std::string> problems;
    if (names.empty()) {
        for (int i = 0; i < count; ++i) positions.push_back(i);
    } else {
        std::set<int> seen;
        for (const std::string& n : names) {
            const int p = package_find(n.c_str());
            if (p < 0) {
                problems.push_back("no entry \"" + printable_name(n) + "\"");
            } else if (seen.insert(p).second) {
                positions.push_back(p);
            }
        }
    }

    std::vector<Target> targets;
    std::set<std::string> target_names;
    for (const int p : positions) {
        Target t{entries[p].name, entries[p].offset, package_entry_size_at(p), entries[p].name, {}};
        const std::string who = "entry \"" + printable_name(t.name) + "\": ";
        const std::string unsafe = pack_path_problem(t.name);
        if (!unsafe.empty()) problems.push_back(who + unsafe + ", refused");
        if (t.size < 0) problems.push_back(who + "the next entry's offset lies before this one's");
        if (t.name == running_order_entry && t.size >= 0) running_order_as_text(package_path, &t);
        if (!target_names.insert(t.file).second)
            problems.push_back(who + (t.file == t.name ? "name appears twice" : "its text " + t.file + " is another entry's name"));
        targets.push_back(t);
    }
    for (const Target& t : targets)
        for (std::size_t k = t.name.find('/'); k != std::string::npos; k = t.name.find('/', k + 1))
            if (target_names.count(t.name.substr(0, k)))
                problems.push_back("entry \"" + printable_name(t.name.substr(0, k)) +
                                   "\": also needed as a folder for \"" + printable_name(t.name) + "\"");

    auto report = [&](OutputFolder* folder) {
        for (const std::string& p : problems) tool_note(tool_quote(package_path) + ": " + p);
        if (folder) output_folder_close(folder);
        return tool_exit_failure;
    };
    if (!problems.empty()) return report(nullptr);

    OutputFolder folder;
    std::string error;
    if (!output_folder_open(&folder, dir, &error)) return fail(error);

    // First pass: every target is looked at before any file is written.
    for (const Target& t : targets) {
        const std::string problem = output_folder_problem(folder, t.file, overwrite);
        if (!problem.empty()) problems.push_back("entry \"" + printable_name(t.name) + "\": " + problem);
    }
    if (!problems.empty()) return report(&folder);

    FILE* package = std::fopen(package_path.c_str(), "rb");
    const int open_error = errno;
    int status = package ? tool_exit_ok : fail("Can't read " + tool_quote(package_path) + ": " + std::strerror(open_error));
    for (std::size_t i = 0; status == tool_exit_ok && i < targets.size(); ++i) {
        const Target& t = targets[i];
        const std::string problem = write_entry(package, folder, t, overwrite);
        if (!problem.empty()) {
            // The message names the file, which names the entry.
            status = fail(problem);
        }
    }
    if (package) std::fclose(package);
    output_folder_close(&folder);
    return status;
}
