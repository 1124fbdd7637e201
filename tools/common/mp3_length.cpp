// mp3_length.cpp -- an MP3's playing time from libmpg123's scan of its frames.
#include "mp3_length.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <mpg123.h>

#include "tool_message.h"

int mp3_length(const std::string& path, double* seconds, std::string* error)
{
    const auto fail = [&](const std::string& why) {
        *error = "Can't read " + tool_quote(path) + ": " + why;
        return 0;
    };
    // Opened here first, so that a missing or unreadable file says why in the system's words.
    FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe) return fail(std::strerror(errno));
    std::fclose(probe);

    mpg123_init();
    mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
    if (!decoder) return fail("the MP3 decoder cannot be started");
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    long rate = 0;
    int channels = 0, encoding = 0;
    off_t samples = -1;
    if (mpg123_open(decoder, path.c_str()) == MPG123_OK &&
        mpg123_getformat(decoder, &rate, &channels, &encoding) == MPG123_OK && rate > 0) {
        // As the audio library plays it: junk or a hole of zeros after the first frame is
        // skipped however long it is, and the sound goes on after it.
        mpg123_param(decoder, MPG123_RESYNC_LIMIT, -1, 0);
        if (mpg123_scan(decoder) == MPG123_OK) samples = mpg123_length(decoder);
    }
    mpg123_close(decoder);
    mpg123_delete(decoder);
    if (samples < 0 || rate <= 0) return fail("not an MP3 file");
    *seconds = static_cast<double>(samples) / static_cast<double>(rate);
    return 1;
}
