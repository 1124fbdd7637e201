// order.cpp -- the running order in kvl-pack: the check of "check" and "build", its lines, and the
// text of "order".
#include "order.h"

#include <cstdio>
#include <filesystem>

#include "check.h"
#include "image/pcx.h"
#include "package/package.h"
#include "running_order_text.h"
#include "show_folder.h"
#include "tool_message.h"

namespace {

// The frame count of an animation entry as the show loads it, or -1 when it does not load.
int frame_count_of(const std::string& name)
{
    Animation* a = load_animation_through(name.c_str());
    const int count = a ? a->frame_count : -1;
    animation_free(a);
    return count;
}

// The built-in order for a package without an entry: only when it is meant for the show, the
// animations the show loads, each with the frames it needs.
std::vector<RunningOrderFinding> builtin_problems(const RunningOrder& order, bool* meant_for_show)
{
    std::vector<RunningOrderFinding> found;
    int present = 0;
    for (const std::string& name : order.animations) present += package_find(name.c_str()) >= 0 ? 1 : 0;
    *meant_for_show = present > 0;
    if (present == 0) return found;
    for (std::size_t k = 0; k < order.animations.size(); ++k) {
        const std::string& name = order.animations[k];
        if (package_find(name.c_str()) < 0) {
            found.push_back({false, {}, name, "missing; the show loads it"});
            continue;
        }
        // Every frame a row names must be below the frame count (running_order_check says why).
        const int count = frame_count_of(name);
        const int largest = static_cast<int>(running_order_largest_frame(order, static_cast<int>(k)));
        if (count >= 0 && !(count > largest))
            found.push_back({false, {}, name, std::to_string(count) + " frames; the show needs more than " +
                                                  std::to_string(largest)});
    }
    return found;
}

}  // namespace

OrderCheck check_running_order(const std::string& path, double music_seconds)
{
    OrderCheck check;
    if (!package_open(path.c_str())) {
        check.findings.push_back({false, {}, {}, std::string("cannot be opened: ") + package_error()});
        return check;
    }
    pcx_report_pictures(0);
    std::string error;
    if (!running_order_load(&check.order, &check.from_entry, &error)) {
        // The message starts with the entry's name, which the line puts first itself.
        const std::string prefix = std::string(running_order_entry) + ": ";
        check.findings.push_back({false, {}, running_order_entry, error.substr(error.starts_with(prefix) ? prefix.size() : 0)});
        return check;
    }
    if (!check.from_entry) {
        bool meant_for_show = false;
        check.findings = builtin_problems(check.order, &meant_for_show);
        if (!meant_for_show || !check.findings.empty()) return check;
    }
    check.findings = running_order_check(check.order, music_seconds);
    return check;
}

std::string order_check_line(const RunningOrderFinding& f)
{
    if (!f.field.empty())
        return "\"" + std::string(running_order_entry) + "\": " + running_order_finding_line(f);
    if (!f.entry.empty()) return running_order_finding_line(RunningOrderFinding{f.warning, {}, printable_name(f.entry), f.text});
    return running_order_finding_line(f);
}

std::string order_build_line(const RunningOrderFinding& f, const std::string& dir,
                             const std::map<std::string, int>& lines,
                             const std::map<std::string, std::string>& source_of)
{
    namespace fs = std::filesystem;
    const std::string entry = f.field.empty() && !f.entry.empty() ? f.entry : running_order_entry;
    const auto source = source_of.find(entry);
    const std::string file =
        (fs::path(dir) / (source != source_of.end() ? source->second : show_folder_file_name(entry))).string();
    const RunningOrderFinding bare{f.warning, f.field, {}, f.text};
    if (f.field.empty()) return file + ": " + running_order_finding_line(bare);
    const auto line = lines.find(f.field);
    return file + (line != lines.end() ? ":" + std::to_string(line->second) : "") + ": " + running_order_finding_line(bare);
}

std::string order_summary(const OrderCheck& check, const std::string& dir)
{
    const std::size_t scenes = running_order_scenes(check.order).size();
    const std::string what = std::to_string(scenes) + (scenes == 1 ? " scene" : " scenes") + ", the show ends at " +
                             running_order_number(check.order.end) + " s";
    if (check.from_entry)
        return (std::filesystem::path(dir) / running_order_text_file).string() + ": the running order, " + what;
    return dir + ": no " + running_order_text_file + "; the package plays the built-in running order (" + what + ")";
}

int order_text(const std::string& path, std::string* text, std::string* note, std::string* error)
{
    note->clear();
    if (!package_open(path.c_str())) {
        *error = tool_package_message(path);
        return 0;
    }
    RunningOrder order;
    bool from_entry = false;
    if (!running_order_load(&order, &from_entry, error)) {
        *error = "Can't read " + tool_quote(path) + ": " + *error;
        return 0;
    }
    if (!from_entry)
        *note = tool_quote(path) + " has no running order (" + running_order_entry + "); it plays the built-in one, which follows";
    *text = running_order_text_write(order);
    return 1;
}
