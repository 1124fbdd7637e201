// fuzz_package.cpp -- any bytes as a package file: open, look every entry up in several spellings,
// measure it and read it through its stream.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "package/package.h"

namespace {

bool has_upper(const char* s)
{
    for (; *s; ++s)
        if (*s >= 'A' && *s <= 'Z') return true;
    return false;
}

// The name as the lookup compares it: A-Z lowered, every other byte as it is.
std::string lowered(std::string name)
{
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return name;
}

// Strictly ascending in byte order, with no letter the lookup would lower: the directories that
// kvl-pack writes and the lookup's binary search relies on, on which every entry must be found.
bool well_formed(const PackageEntry* e, int count)
{
    for (int i = 0; i < count; ++i) {
        if (has_upper(e[i].name)) return false;
        if (i > 0 && std::strcmp(e[i - 1].name, e[i].name) >= 0) return false;
    }
    return true;
}

// Size, offset and stream of the entry the lookup gives for this name (at position p, or none).
void read_entry(const char* name, int p, long file_size, bool offsets_ascending)
{
    const int size = package_entry_size(name);
    const int offset = package_entry_offset(name);
    FILE* f = package_open_file(name);
    if (p < 0) {
        FUZZ_REQUIRE(size == 0 && offset == -1 && f == nullptr);
        return;
    }
    FUZZ_REQUIRE(offset == package_entries()[p].offset);
    if (offsets_ascending) FUZZ_REQUIRE(size >= 0 && offset + static_cast<long>(size) <= file_size);
    FUZZ_REQUIRE(f != nullptr);
    // A stream runs past its entry to the end of the package file, and no further.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(file_size - offset) + 16);
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
    FUZZ_REQUIRE(got == static_cast<std::size_t>(file_size - offset));
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = memory_file(data, size);
    if (!package_open(path.c_str())) {
        FUZZ_REQUIRE(package_error()[0] != 0);
        return 0;
    }
    const int count = package_entry_count();
    const PackageEntry* entries = package_entries();
    FUZZ_REQUIRE(count >= 0 && count <= static_cast<long>(size / 32));
    FUZZ_REQUIRE(std::strcmp(package_path(), path.c_str()) == 0);

    const bool sorted = well_formed(entries, count);
    bool offsets_ascending = true;
    for (int i = 0; i < count; ++i) {
        FUZZ_REQUIRE(std::memchr(entries[i].name, 0, sizeof entries[i].name) != nullptr);
        FUZZ_REQUIRE(entries[i].offset >= 0 && entries[i].offset <= static_cast<long>(size));
        if (i > 0 && entries[i].offset < entries[i - 1].offset) offsets_ascending = false;
    }

    for (int i = 0; i < count && i < 64; ++i) {
        const PackageEntry& e = entries[i];
        const int found = package_find(e.name);
        FUZZ_REQUIRE(found >= -1 && found < count);
        if (found >= 0) FUZZ_REQUIRE(entries[found].name == lowered(e.name));
        if (sorted) FUZZ_REQUIRE(found == i);
        read_entry(e.name, found, static_cast<long>(size), offsets_ascending);

        // The same name in capitals finds the same entry; one byte more, or a name too long for
        // any record, finds nothing of that spelling.
        std::string upper = e.name;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (!has_upper(e.name)) FUZZ_REQUIRE(package_find(upper.c_str()) == found);
        const std::string one_more = std::string(e.name) + "~";
        const int longer = package_find(one_more.c_str());
        if (longer >= 0) FUZZ_REQUIRE(entries[longer].name == lowered(one_more));
        FUZZ_REQUIRE(package_find((std::string(e.name) + std::string(28, 'x')).c_str()) == -1);
    }
    FUZZ_REQUIRE(package_find("") == -1 || entries[package_find("")].name[0] == 0);
    return 0;
}
