// input_file.h -- reading a tool's input file whole.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads the whole file at path ("-": standard input). 1, or 0 with Can't read "PATH": REASON
// in *error.
int read_input_file(const std::string& path, std::vector<std::uint8_t>* out, std::string* error);
