// check_order.h -- the running order's check of a package, and the whole check that "kvl-pack
// check", "kvl-pack build" and kvl-play's reload run: structure, animations, running order.
#pragma once
#include <string>
#include <vector>

#include "show/running_order.h"

// What the check of a package's running order found.
struct OrderCheck {
    bool                             from_entry = false;   // the package's own, or the built-in order
    RunningOrder                     order;                // empty when the entry cannot be read
    std::vector<RunningOrderFinding> findings;
};

// Checks the running order of the package at path, whose structure and animations have passed
// their checks: the package's show.run entry (a damaged one is one problem, about the entry) with
// running_order_check; or, without one, the built-in order, but only when the package holds any
// of its animations (it is meant for the show then): each of them present ("missing; the show
// loads it") with more frames than the order asks ("N frames; the show needs more than L"), and
// once that holds the warnings of running_order_check. music_seconds: the soundtrack's length, or
// negative when none is given. Pictures are decoded without their lines.
OrderCheck check_running_order(const std::string& path, double music_seconds);

// A finding as "check" prints it after the package path: "\"show.run\": rows[7]: ...",
// "\"extra.ani\": warning: ...".
std::string order_check_line(const RunningOrderFinding& finding);

// The checks of "kvl-pack check" in order; each runs only when those before it found nothing, so
// checks of the entries' contents may rely on a sound structure. Returns the problems of the
// structure and the animations (check.h, check_ani.h); when there are none the running order's
// check runs last, into *order, whose findings may be warnings only. Pictures are decoded without
// their lines. The package is left open (package_open) on path.
std::vector<std::string> package_check(const std::string& path, double music_seconds, OrderCheck* order);

// Whether any finding of the running order's check is a problem rather than a warning.
bool order_check_has_problem(const OrderCheck& order);
