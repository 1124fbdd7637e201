// input_file.h -- reading a tool's input file, or an entry of the open package, whole.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads the whole file at path ("-": standard input). 1, or 0 with Can't read "PATH": REASON
// in *error.
int read_input_file(const std::string& path, std::vector<std::uint8_t>* out, std::string* error);

// Reads the entry name of the open package (package.h), by its size in the directory. 1, or 0
// when the entry is absent or the file ends before the entry does.
int read_package_entry(const std::string& name, std::vector<std::uint8_t>* out);
