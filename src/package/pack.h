// pack.h -- writing package files (the tools' side; the show only reads packages).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PackFile {
    std::string               name;   // entry name: lower case, "/" separators, at most 27 bytes
    std::vector<std::uint8_t> data;
};

// Checks an entry name against the package rules. Empty when it is fine, else the problem.
std::string pack_name_problem(const std::string& name);

// Writes a package holding these files, sorted by name as the reader requires. The bytes go to a
// temporary file beside path that is renamed over path only when complete, so a failure never
// leaves a partial package. An existing path is refused unless overwrite is true. Returns true,
// or false with a one-line message in *error.
bool pack_write(const std::string& path, std::vector<PackFile> files, bool overwrite,
                std::string* error);
