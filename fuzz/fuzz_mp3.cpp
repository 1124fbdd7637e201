// fuzz_mp3.cpp -- any bytes as the soundtrack file through the audio library's own code and
// libmpg123: the stream is made from the file as the show makes it, then played to its end and
// freed. The library must refuse the bytes as not MP3, or hand the output every byte its decoder
// produced, once and in order, and then only silence.
//
// The target stands in for SDL's audio output (it defines the few SDL calls the library makes)
// and pulls the output buffers itself, as fast as it likes: a second of sound costs microseconds
// instead of a second. The library's calls of mpg123_read reach __wrap_mpg123_read below (the link
// passes --wrap=mpg123_read), which keeps a copy of what the decoder produced and sees when it has
// ended.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include <SDL.h>
#include <mpg123.h>

#include "fuzz_common.h"
#include "sound/audio/kvlaudio.h"

namespace {

// The stand-in output device: what SDL_OpenAudio was asked for.
struct Device {
    bool  open = false;
    bool  paused = true;
    void  (*callback)(void*, Uint8*, int) = nullptr;
    void* userdata = nullptr;
};
Device g_device;
// What SDL_LockAudio holds: the callback is not run while the library holds it, as in SDL.
std::mutex g_device_lock;

// What the library's decoder got from libmpg123, in order. Decoding happens on one thread at a
// time (the caller's while the stream is made, then the decoder thread), which alone appends;
// each read's bytes are copied before the count that covers them is published, and ended is set
// after the last read has been counted. The copy is kept up to its capacity, far more than the
// longest input decodes to; bytes beyond it are counted only.
struct Decoded {
    std::uint8_t*              copy = nullptr;
    std::size_t                capacity = 0;
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<bool>          ended{false};
};
Decoded g_decoded;

// Pulls one output buffer as SDL's audio thread would. Returns how far the position moved, and
// checks that the bytes played are the next decoded ones and everything after them silence.
std::uint32_t pull(std::uint32_t stream, std::uint32_t before)
{
    static const std::uint8_t silence[4096] = {};
    FUZZ_REQUIRE(g_device.open && !g_device.paused);
    std::uint8_t buffer[sizeof silence];
    std::memset(buffer, 0xA5, sizeof buffer);
    {
        const std::lock_guard<std::mutex> hold(g_device_lock);
        g_device.callback(g_device.userdata, buffer, sizeof buffer);
    }
    const std::uint32_t after = BASS_ChannelGetPosition(stream);
    FUZZ_REQUIRE(after >= before && after - before <= sizeof buffer);
    FUZZ_REQUIRE(after <= g_decoded.bytes.load(std::memory_order_acquire));
    const std::uint32_t n = after - before;
    const std::size_t kept = after <= g_decoded.capacity ? n : before < g_decoded.capacity ? g_decoded.capacity - before : 0;
    FUZZ_REQUIRE(std::memcmp(buffer, g_decoded.copy + before, kept) == 0);
    FUZZ_REQUIRE(std::memcmp(buffer + n, silence, sizeof buffer - n) == 0);
    return n;
}

}  // namespace

extern "C" {

int __real_mpg123_read(mpg123_handle* mh, void* out, std::size_t size, std::size_t* done);

int __wrap_mpg123_read(mpg123_handle* mh, void* out, std::size_t size, std::size_t* done)
{
    const int result = __real_mpg123_read(mh, out, size, done);
    FUZZ_REQUIRE(*done <= size);
    const std::uint64_t at = g_decoded.bytes.load(std::memory_order_relaxed);
    if (at < g_decoded.capacity)
        std::memcpy(g_decoded.copy + at, out, std::min<std::uint64_t>(*done, g_decoded.capacity - at));
    g_decoded.bytes.store(at + *done, std::memory_order_release);
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
        g_decoded.ended.store(true, std::memory_order_release);
    return result;
}

int SDL_InitSubSystem(Uint32)
{
    return 0;
}

void SDL_QuitSubSystem(Uint32) {}

Uint32 SDL_WasInit(Uint32 flags)
{
    return g_device.open ? (flags & SDL_INIT_AUDIO) : 0;
}

int SDL_OpenAudio(SDL_AudioSpec* want, SDL_AudioSpec* obtained)
{
    FUZZ_REQUIRE(!g_device.open && want && want->callback && !obtained);
    FUZZ_REQUIRE(want->freq == int(kvlaudio_output_rate) && want->channels == 2 && want->format == AUDIO_S16SYS);
    g_device = {true, true, want->callback, want->userdata};
    return 0;
}

void SDL_PauseAudio(int pause_on)
{
    g_device.paused = pause_on != 0;
}

void SDL_LockAudio()
{
    g_device_lock.lock();
}

void SDL_UnlockAudio()
{
    g_device_lock.unlock();
}

void SDL_CloseAudio()
{
    g_device.open = false;
}

int LLVMFuzzerInitialize(int*, char***)
{
    // A 16 kB input decodes to a few MB at most (low rates resampled to 44100 Hz, stereo).
    g_decoded.capacity = std::size_t(64) << 20;
    g_decoded.copy = new std::uint8_t[g_decoded.capacity];
    return 0;
}

int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = memory_file(data, size);
    g_decoded.bytes.store(0);
    g_decoded.ended.store(false);

    FUZZ_REQUIRE(BASS_Init(-1, kvlaudio_output_rate, 0, nullptr) == 1);
    FUZZ_REQUIRE(BASS_Start() == 1);
    const std::uint32_t stream = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0);
    if (stream == 0) {
        FUZZ_REQUIRE(BASS_ErrorGetCode() == kvlaudio_error_not_mp3);
        FUZZ_REQUIRE(BASS_Free() == 1);
        return 0;
    }

    // Silent until played.
    FUZZ_REQUIRE(pull(stream, 0) == 0);
    FUZZ_REQUIRE(BASS_StreamPlay(stream, 0, 0) == 1);
    // Until the decoder has ended and the output has caught up with it. The decoder works on
    // its own thread and may be behind now and then; should bytes go missing, this never ends
    // and the fuzzer reports the input as a hang.
    std::uint32_t position = 0;
    for (;;) {
        const bool ended = g_decoded.ended.load(std::memory_order_acquire);
        if (ended && position >= g_decoded.bytes.load(std::memory_order_relaxed)) break;
        const std::uint32_t n = pull(stream, position);
        position += n;
        if (n == 0) sched_yield();
    }
    FUZZ_REQUIRE(position == g_decoded.bytes.load());
    // Whole frames of two 16-bit samples, and nothing more once it has ended.
    FUZZ_REQUIRE(position % 4 == 0);
    FUZZ_REQUIRE(pull(stream, position) == 0);
    FUZZ_REQUIRE(BASS_Free() == 1);
    FUZZ_REQUIRE(BASS_ChannelGetPosition(stream) == 0xFFFFFFFFu);
    return 0;
}

}  // extern "C"
