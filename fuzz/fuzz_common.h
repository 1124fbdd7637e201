// fuzz_common.h -- what the fuzz targets share: the input as a package file in memory, quiet
// standard output, a screen for costly pictures, and a check that reports a broken promise as a
// crash.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "package/package.h"

// The package reader opens files by path and reopens them for every stream, so the bytes go into
// one memory-backed file per process that /proc/self/fd names; nothing touches the disk.
inline std::string memory_file(const void* data, std::size_t size)
{
    static const int fd = memfd_create("kvl-fuzz", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
        std::perror("kvl-fuzz: memory file");
        std::abort();
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

inline bool ends_with(const char* name, const char* suffix)
{
    const std::size_t n = std::strlen(name), k = std::strlen(suffix);
    return n >= k && std::strcmp(name + n - k, suffix) == 0;
}

// Whether a picture entry of the open package (pictures are found by names ending in ".pcx")
// starts with a header of a side above 256. Such pictures are legal, but their squares cost the
// loader and every drawing megabytes of copying a run, which would leave the fuzzer no time for
// anything else; the decoder's own target takes them.
inline bool declares_large_picture(const std::uint8_t* data, std::size_t size)
{
    const auto u16 = [&](std::size_t at) { return int(data[at]) | int(data[at + 1]) << 8; };
    for (int i = 0; i < package_entry_count(); ++i) {
        const PackageEntry& e = package_entries()[i];
        const std::size_t at = static_cast<std::size_t>(e.offset);
        if (!ends_with(e.name, ".pcx") || at + 12 > size) continue;
        if (u16(at + 8) - u16(at + 4) + 1 > 256 || u16(at + 10) - u16(at + 6) + 1 > 256) return true;
    }
    return false;
}

#define FUZZ_REQUIRE(condition)                                                             \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition);    \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)
