// tool_message.h -- the pieces of the tools' messages, which all read "TOOL: what failed: why"
// with file names in double quotes.
#pragma once
#include <string>

// The name in double quotes, as every message shows a file.
std::string tool_quote(const std::string& name);

// Why the last package_open of path returned 0: Can't open "PATH": WHY, in the same words for a
// file whatever tool opens it (a file that is no package at all says "not a package file" first).
std::string tool_package_message(const std::string& path);

struct ShowError;

// A failed start-up of the show (show/show.h) as the tools put it: a package that cannot be opened
// in the words of tool_package_message, anything else in the show's own words, with the display's
// reason after them when the display failed.
std::string tool_show_message(const ShowError& error, const std::string& package_path);
