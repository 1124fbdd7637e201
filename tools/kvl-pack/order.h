// order.h -- the running order in kvl-pack: the lines of its check in "build", and the "order"
// command that prints it as text.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "check_order.h"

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
