// package.h -- the package file: directory, lookup, streams positioned at an entry.
#pragma once
#include <cstdint>
#include <cstdio>

struct PackageEntry {          // one 32-byte directory record, as stored
    std::int32_t offset;       // first data byte, from the start of the file
    char         name[28];     // zero-terminated, lower case, at most 27 characters
};
static_assert(sizeof(PackageEntry) == 32);

// Opens the package and reads its directory. 1 on success; 0 when the file cannot be opened or
// is damaged (too short, a count the file cannot hold, a short directory, a name without its
// zero byte, an offset outside the file). On 0 the module state is left as it was.
int package_open(const char* path);

// Why the last package_open returned 0, as a short phrase ("file not found", "directory cut
// short", ...); empty after a successful open.
const char* package_error();

// Directory position of the entry with this name, letters A-Z counting as a-z; -1 when absent.
int package_find(const char* name);

// Size in bytes of the entry's data (up to the next entry's offset, or the end of the file);
// 0 when absent.
int package_entry_size(const char* name);

// The entry's offset; -1 when absent.
int package_entry_offset(const char* name);

// The path the package was opened with ("" before a successful open).
const char* package_path();

// Number of entries (0 before a successful open) and the directory itself, read only.
int                 package_entry_count();
const PackageEntry* package_entries();

// A new stream over the whole package file, opened for reading in binary mode and positioned at
// the entry's offset. Reading past the entry goes on into the bytes that follow it. Null when
// the entry is absent or the file cannot be opened. The caller closes the stream.
FILE* package_open_file(const char* name);
