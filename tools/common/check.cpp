// check.cpp -- the structural check of a package file for "kvl-pack check".
#include "check.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

#include "package/pack.h"
#include "package/package.h"

namespace {

// A directory record as read, kept whole so that every record is read before any is judged. name
// holds the bytes before the first zero, or all of the field when terminated is false.
struct RawEntry {
    std::int32_t offset;
    std::string  name;
    bool         terminated;   // a zero byte was found inside the 28 name bytes
};

}  // namespace

std::string printable_name(const std::string& name)
{
    return pack_printable_name(name);
}

std::vector<std::string> check_package_structure(const std::string& path)
{
    std::vector<std::string> problems;
    // Binary mode, so the bytes and the size from ftell are the file's own.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return {std::string("cannot be opened: ") + std::strerror(errno)};

    // size stays -1 when the seek to the end fails, and ftell gives -1 on its own failure; both
    // cases end in "cannot be read".
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::int64_t count = -1;
    unsigned char count_bytes[package_count_size];
    std::vector<RawEntry> entries;
    // The count is read from the start, so the position must come back to 0 after measuring.
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        problems.push_back("cannot be read");
    } else if (size > INT32_MAX) {
        problems.push_back("file of " + std::to_string(size) + " bytes, more than 32-bit offsets reach");
    } else if (const std::string header = package_header_problem(
                   size, size >= package_count_size && std::fread(count_bytes, 1, sizeof count_bytes, f) ==
                                                           sizeof count_bytes
                             ? count_bytes
                             : nullptr);
               !header.empty()) {
        // count_bytes goes to package_header_problem only when the file is large enough and the
        // read succeeded; otherwise it gets nullptr and reports the short header itself.
        problems.push_back(header);
    } else {
        // The records follow the count bytes directly and are read one after another with no
        // seeking.
        count = package_decode_count(count_bytes);
        for (std::int64_t i = 0; i < count; ++i) {
            unsigned char record[sizeof(PackageEntry)];
            if (std::fread(record, 1, sizeof record, f) != sizeof record) {
                problems.push_back("directory cannot be read whole");
                break;
            }
            const PackageEntry e = package_decode_entry(record);
            // A name without a zero byte is still kept at its full field length, so the message
            // can show it.
            const void* zero = std::memchr(e.name, 0, sizeof e.name);
            entries.push_back({e.offset,
                               std::string(e.name, zero ? static_cast<const char*>(zero) - e.name : sizeof e.name),
                               zero != nullptr});
        }
    }
    // Every later check works from entries and size alone, so the file is closed first.
    std::fclose(f);
    // A header or directory that cannot be read is reported alone, because the per-entry checks
    // need the whole directory.
    if (!problems.empty()) return problems;

    // Entry data may start no earlier than the first byte after the directory.
    const std::int64_t directory_end = package_directory_end(count);
    std::map<std::string, std::size_t> first_position;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& e = entries[i];
        const std::string who = "entry " + std::to_string(i) + " \"" + printable_name(e.name) + "\": ";
        if (!e.terminated) {
            problems.push_back(who + "name without its zero byte in " + std::to_string(sizeof(PackageEntry::name)) +
                               " bytes");
        } else {
            // The problem may quote a spelling of the name, which needs the same escaping.
            const std::string name_problem = pack_name_problem(e.name);
            if (!name_problem.empty()) problems.push_back(who + printable_name(name_problem));
        }
        // Both ends of the range are accepted, including an offset equal to the file size.
        if (e.offset < directory_end || e.offset > size) {
            problems.push_back(who + "offset " + std::to_string(e.offset) + " outside the data (" +
                               std::to_string(directory_end) + " to " + std::to_string(size) + ")");
        }
        // Only the previous entry is compared, which is enough to keep offsets non-decreasing.
        if (i > 0 && e.offset < entries[i - 1].offset) {
            problems.push_back(who + "offset " + std::to_string(e.offset) + " below the previous entry's " +
                               std::to_string(entries[i - 1].offset));
        }
        // A repeated name is reported against its first position, and the sort check is skipped
        // for it. For names "a", "b", "a", entry 2 gets "same name as entry 0" and no "sorts
        // before" line.
        const auto [it, fresh] = first_position.emplace(e.name, i);
        if (!fresh) {
            problems.push_back(who + "same name as entry " + std::to_string(it->second));
        } else if (i > 0 && e.name < entries[i - 1].name) {
            // std::string compares bytes as unsigned, the order the lookup relies on.
            problems.push_back(who + "sorts before entry " + std::to_string(i - 1) + " \"" +
                               printable_name(entries[i - 1].name) + "\"");
        }
    }
    return problems;
}
