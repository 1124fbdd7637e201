// audio_fixtures.h -- sound for the audio tests: MP3 files of tones (helpers/mp3_bytes.h),
// reference decoding with libmpg123, and SDL's disk output.
#pragma once
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <mpg123.h>

#include "fixtures.h"
#include "helpers/mp3_bytes.h"

// A fresh temporary path (see fixture_path) whose file or empty folder is removed when the test
// process ends normally.
inline std::string scratch_path(const std::string& stem)
{
    static struct Scratch {
        std::vector<std::string> paths;
        ~Scratch()
        {
            std::error_code ignored;
            for (const auto& p : paths)
                std::filesystem::remove(p, ignored);
        }
    } scratch;
    scratch.paths.push_back(fixture_path(stem));
    return scratch.paths.back();
}

using kvlmedia::tone;

// The samples as an MP3 at their own rate (see kvlmedia::encode_mp3), a failure of the test
// when libmp3lame refuses them.
inline Bytes tone_mp3(const std::vector<std::int16_t>& pcm, int rate, int channels)
{
    Bytes out = kvlmedia::encode_mp3(pcm, rate, channels);
    EXPECT_FALSE(out.empty()) << "libmp3lame refused " << rate << " Hz, " << channels << " channels";
    return out;
}

// Writes an MP3 of the tone to a fresh temporary file; returns its path.
inline std::string mp3_fixture(int rate, int channels, int frames, double left_hz = 440,
                               double right_hz = 660)
{
    const std::string path = scratch_path("tone.mp3");
    write_file(path, tone_mp3(tone(rate, channels, frames, left_hz, right_hz), rate, channels));
    return path;
}

// What libmpg123, asked for 44100 Hz 16-bit stereo, makes of the file: the bytes the output
// must receive.
inline Bytes reference_decode(const std::string& path)
{
    Bytes out;
    mpg123_init();
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(mh);
    mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(mh, path.c_str()) == MPG123_OK) {
        unsigned char buf[16384];
        std::size_t done = 0;
        int r;
        do {
            r = mpg123_read(mh, buf, sizeof buf, &done);
            out.insert(out.end(), buf, buf + done);
        } while (r == MPG123_OK || r == MPG123_NEW_FORMAT);
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return out;
}

inline Bytes read_file(const std::string& path)
{
    Bytes out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    unsigned char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

// Sends SDL's sound output to a fresh file, at ms_per_buffer milliseconds per output buffer
// (the real pace is about 23 ms for 1024 frames). Returns the file's path.
inline std::string use_disk_output(int ms_per_buffer)
{
    const std::string path = scratch_path("out.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", std::to_string(ms_per_buffer).c_str(), 1);
    return path;
}

// Calls position() until it has stayed at the same value for settle_ms, or until limit_ms have
// passed; returns every value seen.
inline std::vector<double> watch_position(const std::function<double()>& position, int settle_ms,
                                          int limit_ms)
{
    using clock = std::chrono::steady_clock;
    std::vector<double> seen{position()};
    const auto end = clock::now() + std::chrono::milliseconds(limit_ms);
    auto changed = clock::now();
    while (clock::now() < end && clock::now() - changed < std::chrono::milliseconds(settle_ms)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const double p = position();
        if (p != seen.back()) {
            seen.push_back(p);
            changed = clock::now();
        }
    }
    return seen;
}

// The bytes from the first nonzero one on: the output and the decoder each put their own
// silence before the sound, so that is where two recordings line up.
inline Bytes from_first_sound(const Bytes& b)
{
    std::size_t i = 0;
    while (i < b.size() && b[i] == 0)
        ++i;
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(i), b.end());
}

// Waits until SDL's disk output (use_disk_output) has written bytes more to its file at path:
// the output has gone on taking sound from the library since the call. A test that checks
// something did not change (no sound before play, none while paused) waits for this first, so it
// neither passes because too little time went by nor sleeps longer than the output needs.
inline bool wait_for_output(const std::string& path, std::uintmax_t bytes, int limit_ms);

// Waits until done() holds, looking every 2 ms, for at most limit_ms; whether it came to hold.
inline bool wait_until(const std::function<bool()>& done, int limit_ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline bool wait_for_output(const std::string& path, std::uintmax_t bytes, int limit_ms)
{
    const auto written = [&path] {
        std::error_code ec;
        const std::uintmax_t n = std::filesystem::file_size(path, ec);
        return ec ? 0 : n;
    };
    const std::uintmax_t from = written();
    return wait_until([&] { return written() >= from + bytes; }, limit_ms);
}
