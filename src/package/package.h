// package.h -- the package file: directory, lookup, streams positioned at an entry.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// The package file, little-endian: a 32-bit entry count, the directory of that many records in
// byte order of their names, then the entries' data. An entry's data runs from its offset to the
// next record's offset, the last one's to the end of the file.
struct PackageEntry {          // one 32-byte directory record, as stored
    std::int32_t offset;       // first data byte, from the start of the file
    char         name[28];     // zero-terminated, lower case, at most 27 characters
};
static_assert(sizeof(PackageEntry) == 32);

constexpr int package_count_size = 4;   // the entry count before the directory
constexpr int package_max_name_length = static_cast<int>(sizeof(PackageEntry::name)) - 1;

// Where the data begins in a package of count entries: the end of its directory.
constexpr std::int64_t package_directory_end(std::int64_t count)
{
    return package_count_size + count * static_cast<std::int64_t>(sizeof(PackageEntry));
}

// The entry count from its 4 stored bytes, and one directory record from its 32 stored bytes.
std::int32_t package_decode_count(const unsigned char* bytes);
PackageEntry package_decode_entry(const unsigned char* record);

// Why a file of file_size bytes that begins with the 4 bytes count_bytes (null when it is shorter)
// cannot be a package at all: "not a package file: " and what gives it away (too short for an
// entry count, a negative count, a directory larger than the file). Empty when its first bytes can
// start a package. The package reader and every tool put this same phrase in their messages.
std::string package_header_problem(std::int64_t file_size, const unsigned char* count_bytes);

// Opens the package and reads its directory. 1 on success; 0 when the file cannot be opened or
// is damaged (too short, a count the file cannot hold, a short directory, a name without its
// zero byte, an offset outside the file). On 0 the module state is left as it was.
int package_open(const char* path);

// Why the last package_open returned 0, as a short phrase (package_not_found, "directory cut
// short", a package_header_problem, ...); empty after a successful open.
const char* package_error();

// package_error when there is no file at the path.
constexpr const char* package_not_found = "file not found";

// Directory position of the entry with this name, letters A-Z counting as a-z; -1 when absent.
int package_find(const char* name);

// Size in bytes of the entry's data (up to the next entry's offset, or the end of the file);
// 0 when absent.
int package_entry_size(const char* name);

// The entry's offset; -1 when absent.
int package_entry_offset(const char* name);

// Size of the entry at a directory position (0 to package_entry_count() - 1), by the offsets
// alone: negative when the next record's offset lies below this one's.
int package_entry_size_at(int position);

// The path the package was opened with ("" before a successful open).
const char* package_path();

// Number of entries (0 before a successful open) and the directory itself, read only.
int                 package_entry_count();
const PackageEntry* package_entries();

// A new stream over the whole package file, opened for reading in binary mode and positioned at
// the entry's offset. Reading past the entry goes on into the bytes that follow it. Null when
// the entry is absent or the file cannot be opened. The caller closes the stream.
FILE* package_open_file(const char* name);
