// pack.cpp -- package files from their entries: name rules, sorting, the directory.
#include "package/pack.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "package/package.h"

namespace {

// Low byte first: 0x01020304 is written as 04 03 02 01.
void put_i32le(std::vector<std::uint8_t>& out, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// Only A-Z are lowered, the same folding package_find applies to a query.
std::string lower_case(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

// Returns 0 so that callers can write return fail(...).
int fail(std::string* error, const std::string& message)
{
    if (error) *error = message;
    return 0;
}

}  // namespace

// Names are paths inside the package; one that could point elsewhere when unpacked is refused.
std::string pack_path_problem(const std::string& name)
{
    if (name.empty()) return "empty name";
    if (name.find('\\') != std::string::npos) return "name has a backslash; use \"/\" between folders";
    if (name.front() == '/') return "name starts with \"/\"";
    std::size_t start = 0;
    // Walks the segments between slashes: "a/../b" stops at "..", and "a/" ends on an empty
    // segment.
    for (;;) {
        const std::size_t end = name.find('/', start);
        // With npos, substr takes the rest of the name.
        const std::string segment = name.substr(start, end == std::string::npos ? end : end - start);
        if (segment.empty()) return "name has an empty folder (\"//\" or a trailing \"/\")";
        if (segment == "." || segment == "..") return "name has a \".\" or \"..\" folder";
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

std::string pack_printable_name(const std::string& name)
{
    std::string out;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 32 && c < 127 && c != '\\') {
            out.push_back(ch);
        } else {
            char hex[8];
            // "\x", two hex digits and the zero fit easily in 8 bytes, and an escaped backslash
            // prints as \x5c, so the output stays unambiguous.
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

std::string pack_name_problem(const std::string& name)
{
    if (name.empty()) return "empty name";
    // The stored name is zero-terminated, so an inner zero byte would cut it short.
    if (name.find('\0') != std::string::npos) return "name has a zero byte";
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 128) return "name has a byte of 128 or more (names are 7-bit ASCII)";
    // At most 27 bytes, leaving room for the zero in the 28-byte record field.
    if (name.size() > std::size_t(package_max_name_length))
        return "name longer than " + std::to_string(package_max_name_length) + " bytes";
    // The lookup lowers the query, so a stored upper-case name could never match.
    const std::string lower = lower_case(name);
    if (lower != name)
        return "name has upper-case letters, which the lookup can never find; use \"" + lower + "\"";
    return pack_path_problem(name);
}

int pack_bytes(std::vector<PackFile> files, std::vector<std::uint8_t>* out, std::string* error)
{
    for (const PackFile& f : files) {
        const std::string problem = pack_name_problem(f.name);
        if (!problem.empty()) return fail(error, "\"" + f.name + "\": " + problem);
    }
    // std::string orders char as unsigned bytes, the order the lookup relies on.
    std::sort(files.begin(), files.end(),
              [](const PackFile& a, const PackFile& b) { return a.name < b.name; });
    // After sorting, equal names sit side by side, so comparing neighbours finds every duplicate.
    for (std::size_t i = 1; i < files.size(); ++i)
        if (files[i].name == files[i - 1].name)
            return fail(error, "\"" + files[i].name + "\": name given twice");

    // Every offset and the file size are 32-bit signed in the format.
    const std::int64_t directory_end = package_directory_end(static_cast<std::int64_t>(files.size()));
    // Summed in 64 bits so the total cannot overflow before the check; every failure returns
    // before out is cleared.
    std::int64_t total = directory_end;
    for (const PackFile& f : files) total += static_cast<std::int64_t>(f.data.size());
    if (total > INT32_MAX) return fail(error, "package would be larger than 2 GiB");

    out->clear();
    out->reserve(static_cast<std::size_t>(total));
    put_i32le(*out, static_cast<std::int32_t>(files.size()));
    // Offsets accumulate from the directory's end: two files of 10 and 5 bytes get 68 and 78, in
    // an 83-byte package.
    auto offset = static_cast<std::int32_t>(directory_end);
    for (const PackFile& f : files) {
        put_i32le(*out, offset);
        // Zero-filled, so the name is padded and terminated; the length check above keeps memcpy
        // inside.
        char name[sizeof(PackageEntry::name)] = {};
        std::memcpy(name, f.name.data(), f.name.size());
        out->insert(out->end(), name, name + sizeof name);
        offset += static_cast<std::int32_t>(f.data.size());
    }
    // Data follows in the same sorted order as the records, and swap frees each copy once
    // appended.
    for (PackFile& f : files) {
        out->insert(out->end(), f.data.begin(), f.data.end());
        std::vector<std::uint8_t>().swap(f.data);
    }
    return 1;
}
