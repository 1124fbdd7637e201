// extract.h -- "kvl-pack extract": writes package entries as files under a folder.
#pragma once
#include <string>
#include <vector>

// Writes the entries named in names (any letter case; all entries when names is empty) of the
// package at package_path under dir, creating folders. Nothing is written when any name cannot
// stand as a relative path (pack_path_problem) or is absent, or when a target exists and
// overwrite is false. Never follows a symbolic link below dir. Each file is written whole or not
// at all (output.h). Prints one "kvl-pack: ..." line per problem on standard error; returns the
// exit status (0 or 1).
int extract_package(const std::string& package_path, const std::string& dir,
                    const std::vector<std::string>& names, bool overwrite);
