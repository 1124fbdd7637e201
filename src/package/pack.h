// pack.h -- making package files (the tools' side; the show only reads packages): the rules for
// entry names and the file's bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PackFile {
    std::string               name;   // entry name: lower case, "/" separators, at most 27 bytes
    std::vector<std::uint8_t> data;
};

// Why a name cannot stand as a relative path below a folder: empty, absolute, a backslash, an
// empty, "." or ".." folder. Empty when it can. Both packing and unpacking hold names to it.
std::string pack_path_problem(const std::string& name);

// Checks an entry name against the package rules: a relative path (pack_path_problem) of 1 to 27
// bytes of 7-bit ASCII without upper-case letters, which the lookup could never find. Empty when
// it is fine, else the problem.
std::string pack_name_problem(const std::string& name);

// The name with every byte outside printable ASCII, and the backslash, as \xNN: a name that is
// safe to print in a message on one line.
std::string pack_printable_name(const std::string& name);

// The bytes of a package holding these files, sorted by name as the reader requires. The files'
// data is moved into *out as it is laid out. 1, or 0 with a one-line message in *error (a name
// that breaks the rules, a name given twice, a package beyond 2 GiB) and *out untouched.
int pack_bytes(std::vector<PackFile> files, std::vector<std::uint8_t>* out, std::string* error);
