// fuzz_common.h -- what the fuzz targets share: the input as a package file in memory, quiet
// standard output, and a check that reports a broken promise as a crash.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

// The decoder prints a line per picture; thousands of them a second would only slow the run.
inline void quiet_stdout()
{
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

#define FUZZ_REQUIRE(condition)                                                             \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition);    \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)
