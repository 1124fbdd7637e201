// package.cpp -- the one open package: its directory in memory, name lookup, entry streams.
#include "package/package.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// The one open package. Written by package_open: the package fields only when the whole file
// checked out, error on every call (the one field a failed open changes). Read by everything
// else. entries comes from calloc and holds entry_count records.
struct PackageState {
    std::string   path;
    std::int32_t  file_size = 0;
    std::int32_t  entry_count = 0;
    PackageEntry* entries = nullptr;
    std::string   error;   // why the last open failed; empty after a success
    std::int32_t  first_letter_index[256] = {};
};
PackageState g_package;

std::int32_t read_i32le(const unsigned char* b)
{
    const std::uint32_t u = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                            std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    return static_cast<std::int32_t>(u);
}

// Checks what the lookup and the streams rely on. Returns the problem, or null when none.
const char* directory_problem(const PackageEntry* entries, std::int32_t count, std::int32_t file_size)
{
    for (std::int32_t i = 0; i < count; ++i) {
        if (std::memchr(entries[i].name, 0, sizeof entries[i].name) == nullptr)
            return "name without its zero byte";
        // An offset equal to the file size is where an empty last entry sits.
        if (entries[i].offset < 0 || entries[i].offset > file_size) return "offset outside the file";
    }
    return nullptr;
}

// Each first byte that occurs maps to the position where its run of names begins; the scan
// remembers the previous first byte starting from 0, so a run of names beginning with byte 0
// (empty names) at the top leaves index 0 at 0, which is where it starts anyway.
void build_first_letter_index(PackageState& s)
{
    std::memset(s.first_letter_index, 0, sizeof s.first_letter_index);
    unsigned char previous = 0;
    for (std::int32_t i = 0; i < s.entry_count; ++i) {
        const auto b = static_cast<unsigned char>(s.entries[i].name[0]);
        if (b != previous) {
            s.first_letter_index[b] = i;
            previous = b;
        }
    }
}

int fail(const char* why, FILE* f = nullptr, void* block = nullptr)
{
    if (f) std::fclose(f);
    std::free(block);
    g_package.error = why;
    return 0;
}

}  // namespace

std::int32_t package_decode_count(const unsigned char* bytes)
{
    return read_i32le(bytes);
}

PackageEntry package_decode_entry(const unsigned char* record)
{
    PackageEntry e;
    std::memcpy(e.name, record + sizeof e.offset, sizeof e.name);
    e.offset = read_i32le(record);
    return e;
}

std::string package_header_problem(std::int64_t file_size, const unsigned char* count_bytes)
{
    const std::string lead = "not a package file: ";
    if (count_bytes == nullptr || file_size < package_count_size)
        return lead + std::to_string(file_size) + " bytes, too short to hold an entry count";
    const std::int32_t count = package_decode_count(count_bytes);
    if (count < 0) return lead + "negative entry count " + std::to_string(count);
    if (package_directory_end(count) > file_size)
        return lead + "entry count " + std::to_string(count) + " needs " +
               std::to_string(package_directory_end(count)) + " bytes of directory, the file has " +
               std::to_string(file_size);
    return {};
}

int package_open(const char* path)
{
    if (path == nullptr) return fail("no path given");
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return fail(errno == ENOENT ? package_not_found : "file cannot be opened");

    // A folder opens for reading too, and then reports a nonsense size.
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && !S_ISREG(st.st_mode)) return fail("not a regular file", f);
    if (std::fseek(f, 0, SEEK_END) != 0) return fail("file cannot be read", f);
    const long end = std::ftell(f);
    if (end < 0 || std::fseek(f, 0, SEEK_SET) != 0) return fail("file cannot be read", f);
    if (end > INT32_MAX) return fail("file too large", f);
    const auto file_size = static_cast<std::int32_t>(end);

    unsigned char count_bytes[package_count_size];
    const bool has_count =
        file_size >= package_count_size && std::fread(count_bytes, 1, package_count_size, f) == package_count_size;
    // Checked before allocating: a count the file cannot hold must not size the directory.
    const std::string header_problem = package_header_problem(file_size, has_count ? count_bytes : nullptr);
    if (!header_problem.empty()) return fail(header_problem.c_str(), f);
    const std::int32_t entry_count = package_decode_count(count_bytes);

    const std::size_t dir_bytes = std::size_t(entry_count) * sizeof(PackageEntry);
    auto* entries = static_cast<PackageEntry*>(std::calloc(entry_count > 0 ? entry_count : 1,
                                                           sizeof(PackageEntry)));
    // The size was measured above, so a short read means the file shrank meanwhile.
    if (std::fread(entries, 1, dir_bytes, f) != dir_bytes)
        return fail("directory cut short", f, entries);
    std::fclose(f);
    // Read byte for byte above; the offsets are little-endian whatever the host order is.
    for (std::int32_t i = 0; i < entry_count; ++i)
        entries[i] = package_decode_entry(reinterpret_cast<const unsigned char*>(&entries[i]));
    if (const char* why = directory_problem(entries, entry_count, file_size))
        return fail(why, nullptr, entries);

    // A later successful open replaces the package; streams already handed out stay valid,
    // since each holds its own handle on the file.
    std::free(g_package.entries);
    g_package.path = path;
    g_package.file_size = file_size;
    g_package.entry_count = entry_count;
    g_package.entries = entries;
    build_first_letter_index(g_package);
    g_package.error.clear();
    return 1;
}

const char* package_error() { return g_package.error.c_str(); }

int package_find(const char* name)
{
    const PackageState& s = g_package;
    if (name == nullptr || s.entry_count == 0) return -1;
    if (strnlen(name, package_max_name_length + 1) > package_max_name_length) return -1;

    char lowered[package_max_name_length + 1] = {};
    for (int i = 0; name[i] != 0; ++i) {
        const char c = name[i];
        lowered[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    }

    // Unsigned so that bytes of 128 and above index inside the table.
    const unsigned c = static_cast<unsigned char>(lowered[0]);
    std::int32_t lo = s.first_letter_index[c];
    std::int32_t hi = (c + 1 <= 255 && s.first_letter_index[c + 1] != 0) ? s.first_letter_index[c + 1]
                                                                           : s.entry_count - 1;
    // Both bounds come from the index and lie in [0, entry_count - 1]. On a sorted directory
    // lo <= hi; an unsorted one can invert them, and then the range runs to the last entry so
    // that the loop below always starts on a non-empty range.
    if (hi < lo) hi = s.entry_count - 1;

    // Ends on any directory: while lo < hi, each step either returns, strictly shrinks hi - lo
    // (mid < hi when lo < hi), or sets lo = hi; once lo == hi every outcome returns.
    for (;;) {
        const std::int32_t mid = (lo + hi) / 2;
        // strcmp orders bytes as unsigned and stops at the first zero byte of either name.
        const int order = std::strcmp(lowered, s.entries[mid].name);
        if (order == 0) return mid;
        if (order < 0) {
            if (lo == mid) return -1;
            hi = mid;
        } else {
            if (lo == hi) return -1;
            lo = (lo == mid) ? hi : mid;   // lets the top of a two-entry range be compared
        }
    }
}

int package_entry_size_at(int position)
{
    const PackageState& s = g_package;
    const std::int32_t end = position + 1 < s.entry_count ? s.entries[position + 1].offset : s.file_size;
    return end - s.entries[position].offset;
}

int package_entry_size(const char* name)
{
    const int p = package_find(name);
    return p < 0 ? 0 : package_entry_size_at(p);
}

int package_entry_offset(const char* name)
{
    const int p = package_find(name);
    return p < 0 ? -1 : g_package.entries[p].offset;
}

const char* package_path() { return g_package.path.c_str(); }

int package_entry_count() { return g_package.entry_count; }

const PackageEntry* package_entries() { return g_package.entries; }

FILE* package_open_file(const char* name)
{
    const int p = package_find(name);
    if (p < 0) return nullptr;
    FILE* f = std::fopen(g_package.path.c_str(), "rb");
    if (f == nullptr) return nullptr;
    if (std::fseek(f, g_package.entries[p].offset, SEEK_SET) != 0) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}
