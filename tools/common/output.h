// output.h -- the tools' output files, whole or not at all: each is written under a temporary name
// beside its destination, flushed to disk and renamed over it, so a reader finds the old file or
// the complete new one, never a partial file, and no temporary file stays behind on any error or
// when the tool is interrupted.
#pragma once
#include <cstddef>
#include <string>

#include <fcntl.h>

// One output file on its way. The fields belong to this module; tools pass the record around and
// may hand `temporary` to a program that writes the file itself.
struct OutputFile {
    std::string path;               // the destination as messages name it
    int         dir_fd = AT_FDCWD;  // the folder that name and temporary are relative to
    std::string name;               // the destination, relative to dir_fd
    std::string temporary;          // relative to dir_fd; empty when no file is pending
    int         fd = -1;            // open on the temporary file while it is pending
    bool        overwrite = false;
    int         slot = -1;          // its place among the files removed on a signal
    bool        owns_dir_fd = false;   // dir_fd is closed once the file is committed or discarded
};

// Creates a fresh empty file beside path, in the same folder so that the final rename stays on one
// file system. It is created exclusively and never takes over an existing file. Without overwrite
// an existing path is refused at once, and the final rename refuses one that appears meanwhile.
// 1, or 0 with a one-line message in *error: Can't write "PATH": REASON or "PATH" already exists; use --force to replace it
// (every tool that keeps existing files replaces them with --force).
int output_open(OutputFile* out, const std::string& path, bool overwrite, std::string* error);

// The same for the file `name` inside the open folder dir_fd, which must stay open until the file
// is committed or discarded; messages name `shown`. Neither the temporary file nor the final name
// is ever followed through a symbolic link: a link at the final name is replaced, not written
// through.
int output_open_at(OutputFile* out, int dir_fd, const std::string& name, const std::string& shown,
                   bool overwrite, std::string* error);

// Appends size bytes to the pending file. On failure the file is discarded: 0 with the message.
int output_write(OutputFile* out, const void* data, std::size_t size, std::string* error);

// Flushes the pending file to disk, closes it and renames it over the destination. On failure it
// is discarded and the destination is left as it was: 0 with the message.
int output_commit(OutputFile* out, std::string* error);

// Closes and removes the pending file; nothing when none is pending.
void output_discard(OutputFile* out);

// output_discard for a failure the tool found itself, with the message Can't write "PATH": why in
// *error. Returns 0.
int output_abandon(OutputFile* out, const std::string& why, std::string* error);

// A whole file in one call: output_open, output_write and output_commit.
int output_write_file(const std::string& path, const void* data, std::size_t size, bool overwrite,
                      std::string* error);

// Writes all size bytes to fd, going on after short writes and interruptions. 1, or 0 with errno
// set (EIO when the descriptor takes nothing).
int write_all(int fd, const void* data, std::size_t size);

// For a tool to call once at its start. From then on SIGINT and SIGTERM remove every pending file
// of the process and end it by the same signal, and a write beyond the file size limit fails with
// EFBIG instead of ending the process, so that the file is removed as on any other write error.
void output_clean_up_on_signals();
