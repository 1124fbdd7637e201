// output_folder.h -- output files under one folder, named by relative paths ("baba4/head.png"):
// every folder on the way is entered without following a symbolic link and made when missing,
// and each file is written whole or not at all (output.h).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "output.h"

// The folder the files go into, open while the files are written.
struct OutputFolder {
    std::string path;   // as messages name it
    int         fd = -1;
};

// The parts of a relative name between its "/".
std::vector<std::string> output_name_segments(const std::string& name);

// Opens the folder at path, making it and its parents when missing. 1, or 0 with the message
// "PATH: cannot use as the target folder: REASON" in *error.
int output_folder_open(OutputFolder* folder, const std::string& path, std::string* error);

// Closes the folder; nothing when it is not open.
void output_folder_close(OutputFolder* folder);

// Why the file `name` cannot be written under the folder as things stand: a folder on its path
// is a symbolic link or a file, a folder stands where the file goes, or (without overwrite) the
// file exists, with a "; use --force to replace it" hint. Empty when it can; missing folders on
// the path are no problem. Nothing is made or changed.
std::string output_folder_problem(const OutputFolder& folder, const std::string& name, bool overwrite);

// Opens the output file `name` under the folder (output_open_at), making the missing folders on
// its path; messages name "PATH/name". The file holds its own descriptor of the folder it goes
// into, closed when it is committed or discarded. 1, or 0 with the problem in *error.
int output_folder_file(const OutputFolder& folder, const std::string& name, bool overwrite, OutputFile* out,
                       std::string* error);

// A whole file in one call: output_folder_file, output_write and output_commit.
int output_folder_write(const OutputFolder& folder, const std::string& name, const void* data, std::size_t size,
                        bool overwrite, std::string* error);
