// order.h -- the running order in kvl-pack: its check in "check" and "build", and the "order"
// command that prints it as text.
#pragma once
#include <map>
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

// A finding as "build" prints it, by the file of the show folder dir it comes from: show.json
// with the line of its field (lines: running_order_text_read's), or the file of the entry.
// source_of maps entries to the files they come from.
std::string order_build_line(const RunningOrderFinding& finding, const std::string& dir,
                             const std::map<std::string, int>& lines,
                             const std::map<std::string, std::string>& source_of);

// One line that says which order a built package plays: "DIR/show.json: 5 scenes, the show ends
// at 95.5 s", or that the folder has no show.json.
std::string order_summary(const OrderCheck& check, const std::string& dir);

// The running order of the package at path as show.json's text, for "kvl-pack order". Without an
// entry it is the built-in order, and *note says so (else it is empty). 1, or 0 with the message
// in *error (the package or its entry cannot be read).
int order_text(const std::string& path, std::string* text, std::string* note, std::string* error);
