// check_order.cpp -- the running order's check of a package, and the whole check in order.
#include "check_order.h"

#include "anim/animation.h"
#include "check.h"
#include "check_ani.h"
#include "image/pcx.h"
#include "package/package.h"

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

// The check of the open package's running order.
OrderCheck order_check_open(double music_seconds)
{
    OrderCheck check;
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

}  // namespace

OrderCheck check_running_order(const std::string& path, double music_seconds)
{
    OrderCheck check;
    if (!package_open(path.c_str())) {
        check.findings.push_back({false, {}, {}, std::string("cannot be opened: ") + package_error()});
        return check;
    }
    const int reporting = pcx_report_pictures(0);
    check = order_check_open(music_seconds);
    pcx_report_pictures(reporting);
    return check;
}

std::string order_check_line(const RunningOrderFinding& f)
{
    if (!f.field.empty())
        return "\"" + std::string(running_order_entry) + "\": " + running_order_finding_line(f);
    if (!f.entry.empty()) return running_order_finding_line(RunningOrderFinding{f.warning, {}, printable_name(f.entry), f.text});
    return running_order_finding_line(f);
}

std::vector<std::string> package_check(const std::string& path, double music_seconds, OrderCheck* order)
{
    // The caller's own setting comes back after: kvl-play prints the lines with --verbose.
    const int reporting = pcx_report_pictures(0);
    const PackageChecker checkers[] = {check_package_structure, check_animations};
    std::vector<std::string> problems;
    for (const PackageChecker check : checkers) {
        problems = check(path);
        if (!problems.empty()) break;
    }
    if (problems.empty()) *order = check_running_order(path, music_seconds);
    pcx_report_pictures(reporting);
    return problems;
}

bool order_check_has_problem(const OrderCheck& order)
{
    for (const RunningOrderFinding& f : order.findings)
        if (!f.warning) return true;
    return false;
}
