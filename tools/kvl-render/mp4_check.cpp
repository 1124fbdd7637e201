// mp4_check.cpp -- the top-level box walk of an MP4 file.
#include "mp4_check.h"

#include <cstdint>

#include <sys/stat.h>
#include <unistd.h>

// Walks the boxes in file order from offset 0 and stops at the first sign that the file does not
// end exactly on a box boundary.
std::string mp4_problem(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0) return "cannot be read back";
    // Unsigned, so that end - at below never goes negative: the loop keeps at < end.
    const std::uint64_t end = static_cast<std::uint64_t>(st.st_size);
    bool moov = false, mdat = false;
    for (std::uint64_t at = 0; at < end;) {
        unsigned char head[16];
        if (end - at < 8 || pread(fd, head, 8, static_cast<off_t>(at)) != 8) return "cut short";
        // The first four bytes are the size, read big-endian: bytes 00 00 00 18 give 24.
        std::uint64_t size = std::uint64_t(head[0]) << 24 | std::uint64_t(head[1]) << 16 |
                             std::uint64_t(head[2]) << 8 | head[3];
        if (size == 1) {
            // A size of 1 means the real size is a 64-bit big-endian number in the eight bytes
            // after the type.
            if (end - at < 16 || pread(fd, head + 8, 8, static_cast<off_t>(at + 8)) != 8) return "cut short";
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | head[i];
        } else if (size == 0) {
            size = end - at;   // the last box runs to the end of the file
        }
        // A size under the 8-byte header would not move at forward, and one past the end means the
        // file stops inside the box.
        if (size < 8 || size > end - at) return "cut short";
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        moov = moov || type == "moov";
        mdat = mdat || type == "mdat";
        at += size;
    }
    // Both boxes must appear at the top level, in either order; a missing one is reported as "cut
    // short" too.
    return moov && mdat ? std::string() : "cut short";
}
