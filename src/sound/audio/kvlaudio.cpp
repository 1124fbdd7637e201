// kvlaudio.cpp -- the audio library: one MP3 stream decoded by libmpg123 ahead of SDL's audio output.
#include "sound/audio/kvlaudio.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include <semaphore.h>

#include <SDL.h>
#include <mpg123.h>

namespace {

// The decoded sound waits in a ring of about three seconds that a decoder thread keeps topped up,
// so the output callback only copies memory and never waits for the disk or the decoder, and the
// whole soundtrack (some 30 MB decoded) is never held at once.
constexpr std::size_t ring_bytes = std::size_t(1) << 19;
// The decoder stops when less than this is free (the ring is as good as full)...
constexpr std::size_t min_decode_bytes = 16384;
// ...and the output wakes it once a quarter of the ring (about 0.7 s) has been played: a couple of
// wake-ups a second instead of one per output buffer, with over two seconds still decoded ahead.
constexpr std::size_t wake_free_bytes = ring_bytes / 4;
// Frames per output callback: about 23 ms at 44100 Hz.
constexpr int output_frames = 1024;
// Fewer bytes than any frame of a standard bit rate takes (the smallest, MPEG-2 layer III at
// 8 kbit/s and 24 kHz, takes 24).
constexpr std::int64_t min_frame_bytes = 16;

thread_local int t_error = kvlaudio_ok;

int fail(int code)
{
    t_error = code;
    return 0;
}

// The MP3 bytes: a window of a file, or of memory the caller keeps. Positions count from the
// window's start.
struct Source {
    FILE*                file   = nullptr;
    const unsigned char* memory = nullptr;
    std::int64_t         base   = 0;
    std::int64_t         size   = 0;
    std::int64_t         pos    = 0;
};

mpg123_ssize_t source_read(void* handle, void* buffer, std::size_t count)
{
    auto* s = static_cast<Source*>(handle);
    const std::int64_t left = s->size - s->pos;
    if (left <= 0)
        return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left, count));
    std::size_t got = n;
    if (s->memory) {
        std::memcpy(buffer, s->memory + s->pos, n);
    } else {
        got = std::fread(buffer, 1, n, s->file);
        if (got == 0 && std::ferror(s->file))
            return -1;
    }
    s->pos += static_cast<std::int64_t>(got);
    return static_cast<mpg123_ssize_t>(got);
}

off_t source_seek(void* handle, off_t offset, int whence)
{
    auto* s = static_cast<Source*>(handle);
    std::int64_t to = -1;
    if (whence == SEEK_SET)
        to = offset;
    else if (whence == SEEK_CUR)
        to = s->pos + offset;
    else if (whence == SEEK_END)
        to = s->size + offset;
    if (to < 0 || to > s->size)
        return -1;
    if (s->file && fseeko(s->file, s->base + to, SEEK_SET) != 0)
        return -1;
    s->pos = to;
    return static_cast<off_t>(to);
}

// One stream. The ring's byte counters only grow: the decoder thread alone advances written, the
// output callback alone advances taken, so neither needs a lock.
struct Stream {
    std::uint32_t                    handle  = 0;
    mpg123_handle*                   decoder = nullptr;
    Source                           source;
    std::unique_ptr<unsigned char[]> ring;
    std::atomic<std::uint64_t>       written{0};
    std::atomic<std::uint64_t>       taken{0};
    std::atomic<bool>                stop{false};
    // Posted by the output when a quarter of the ring is free, and on stop; the decoder sleeps on
    // it. Posting a semaphore never blocks, which the output callback relies on.
    sem_t                            wake;
    std::thread                      thread;

    Stream() { sem_init(&wake, 0, 0); }
    ~Stream()
    {
        stop_decoding();
        sem_destroy(&wake);
        if (decoder)
            mpg123_delete(decoder);
        if (source.file)
            std::fclose(source.file);
    }

    // Ends the decoder thread, if one runs, and waits for it; the ring keeps what it holds.
    void stop_decoding()
    {
        if (!thread.joinable())
            return;
        stop.store(true, std::memory_order_release);
        sem_post(&wake);
        thread.join();
        stop.store(false, std::memory_order_relaxed);
    }
};

// Decodes into the ring's free space until it is nearly full. False once the data have ended
// (or cannot be decoded any further).
bool fill(Stream& s)
{
    for (;;) {
        const std::uint64_t w = s.written.load(std::memory_order_relaxed);
        const std::uint64_t free = ring_bytes - (w - s.taken.load(std::memory_order_acquire));
        if (free < min_decode_bytes)
            return true;
        const std::size_t at = static_cast<std::size_t>(w % ring_bytes);
        // Whole frames only: should the output ever catch up with the decoder, it stops at a
        // frame boundary and left and right stay in step.
        const std::size_t n = std::min<std::size_t>(free, ring_bytes - at) & ~std::size_t(3);
        std::size_t done = 0;
        const int r = mpg123_read(s.decoder, s.ring.get() + at, n, &done);
        s.written.store(w + done, std::memory_order_release);
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT)
            return false;
    }
}

void decode_loop(Stream* s)
{
    // The output posts after every take that leaves a quarter of the ring free, so a take after
    // the fill cannot go unnoticed; posts that pile up only cost a quick look at the ring each.
    while (!s->stop.load(std::memory_order_acquire) && fill(*s))
        while (sem_wait(&s->wake) != 0 && errno == EINTR) {
        }
}

// The library's state; the entry points are called from one thread.
struct AudioState {
    bool                    initialised = false;
    std::uint32_t           last_handle = 0;
    std::unique_ptr<Stream> stream;
};
AudioState g_audio;

// The stream the output plays from; null until BASS_StreamPlay. Read by the output callback.
std::atomic<Stream*> g_playing{nullptr};

void output_callback(void*, Uint8* out, int len)
{
    const std::size_t want = len > 0 ? static_cast<std::size_t>(len) : 0;
    std::size_t n = 0;
    if (Stream* s = g_playing.load(std::memory_order_acquire)) {
        const std::uint64_t t = s->taken.load(std::memory_order_relaxed);
        n = static_cast<std::size_t>(
            std::min<std::uint64_t>(want, s->written.load(std::memory_order_acquire) - t));
        const std::size_t at = static_cast<std::size_t>(t % ring_bytes);
        const std::size_t first = std::min(n, ring_bytes - at);
        std::memcpy(out, s->ring.get() + at, first);
        std::memcpy(out + first, s->ring.get(), n - first);
        s->taken.store(t + n, std::memory_order_release);
        if (ring_bytes - (s->written.load(std::memory_order_acquire) - (t + n)) >= wake_free_bytes)
            sem_post(&s->wake);
    }
    // Before play, after the end, and should the decoder ever fall behind: silence.
    std::memset(out + n, 0, want - n);
}

// Keeps the output callback out while it lives: once made, the callback is not running and does
// not start. Without SDL's audio (shut down by the program) there is no callback to keep out.
class OutputLock {
public:
    OutputLock() : held_(SDL_WasInit(SDL_INIT_AUDIO) != 0)
    {
        if (held_)
            SDL_LockAudio();
    }
    ~OutputLock()
    {
        if (held_)
            SDL_UnlockAudio();
    }
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

private:
    bool held_;
};

Stream* current_stream(std::uint32_t handle)
{
    Stream* s = g_audio.stream.get();
    return s && handle != 0 && s->handle == handle ? s : nullptr;
}

// Opens the decoder on the data from their start and reads the first frame's format. gapless:
// whether libmpg123 may take the encoder's delay and padding from the header frame and drop them.
bool open_decoder(Stream& s, bool gapless)
{
    long rate = 0;
    int channels = 0, encoding = 0;
    mpg123_param(s.decoder, gapless ? MPG123_ADD_FLAGS : MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    return source_seek(&s.source, 0, SEEK_SET) == 0 &&
           mpg123_open_handle(s.decoder, &s.source) == MPG123_OK &&
           mpg123_getformat(s.decoder, &rate, &channels, &encoding) == MPG123_OK;
}

// Opens the window of the file that holds the data; false when the file cannot be opened.
bool open_file_source(Source& src, const char* path, std::uint32_t offset, std::uint32_t length)
{
    src.file = path ? std::fopen(path, "rb") : nullptr;
    if (!src.file || fseeko(src.file, 0, SEEK_END) != 0)
        return false;
    const std::int64_t total = ftello(src.file);
    if (total < 0)
        return false;
    src.base = std::min<std::int64_t>(offset, total);
    src.size = total - src.base;
    if (length != 0)
        src.size = std::min<std::int64_t>(src.size, length);
    return fseeko(src.file, src.base, SEEK_SET) == 0;
}

}  // namespace

extern "C" {

KVLAUDIO_API int BASS_ErrorGetCode()
{
    return t_error;
}

KVLAUDIO_API int BASS_Init(int device, std::uint32_t freq, std::uint32_t, void*)
{
    if (g_audio.initialised)
        return fail(kvlaudio_error_already);
    if (device != -1)
        return fail(kvlaudio_error_device);
    if (freq != kvlaudio_output_rate)
        return fail(kvlaudio_error_rate);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
        return fail(kvlaudio_error_device);
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kvlaudio_output_rate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = output_frames;
    want.callback = output_callback;
    // Without an "obtained" record SDL converts to whatever the device wants, so the callback
    // always fills 44100 Hz 16-bit stereo. The device starts paused.
    if (SDL_OpenAudio(&want, nullptr) < 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(kvlaudio_error_device);
    }
    mpg123_init();
    g_audio.initialised = true;
    t_error = kvlaudio_ok;
    return 1;
}

KVLAUDIO_API int BASS_Free()
{
    g_playing.store(nullptr, std::memory_order_release);
    // When the program has shut SDL down first, SDL has already closed the output and stopped
    // its thread; touching the device again is not needed.
    if (g_audio.initialised && SDL_WasInit(SDL_INIT_AUDIO)) {
        SDL_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    g_audio.stream.reset();
    g_audio.initialised = false;
    t_error = kvlaudio_ok;
    return 1;
}

KVLAUDIO_API int BASS_Start()
{
    if (!g_audio.initialised)
        return fail(kvlaudio_error_init);
    if (SDL_WasInit(SDL_INIT_AUDIO))
        SDL_PauseAudio(0);
    t_error = kvlaudio_ok;
    return 1;
}

KVLAUDIO_API std::uint32_t BASS_StreamCreateFile(int mem, const void* file, std::uint32_t offset,
                                                 std::uint32_t length, std::uint32_t)
{
    if (!g_audio.initialised)
        return fail(kvlaudio_error_init);
    if (g_audio.stream)
        return fail(kvlaudio_error_already);
    auto s = std::make_unique<Stream>();
    if (mem) {
        if (!file || length == 0)
            return fail(kvlaudio_error_parameter);
        s->source.memory = static_cast<const unsigned char*>(file) + offset;
        s->source.size = length;
    } else if (!open_file_source(s->source, static_cast<const char*>(file), offset, length)) {
        return fail(kvlaudio_error_file_open);
    }

    s->decoder = mpg123_new(nullptr, nullptr);
    if (!s->decoder)
        return fail(kvlaudio_error_not_mp3);
    mpg123_param(s->decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // One output format only: libmpg123 then resamples other rates and doubles mono itself.
    mpg123_format_none(s->decoder);
    mpg123_format(s->decoder, static_cast<long>(kvlaudio_output_rate), MPG123_STEREO,
                  MPG123_ENC_SIGNED_16);
    // A header frame (LAME, Xing) gives the number of frames, from which libmpg123 works out where
    // the sound ends, to drop the encoder's padding. When it resamples it counts that out frame by
    // frame, so a damaged count of billions would hold the opening for a minute. The stream is
    // opened without that first, and again with it when the data can hold that many frames.
    if (mpg123_replace_reader_handle(s->decoder, source_read, source_seek, nullptr) != MPG123_OK ||
        !open_decoder(*s, false))
        return fail(kvlaudio_error_not_mp3);
    if (mpg123_framelength(s->decoder) <= s->source.size / min_frame_bytes) {
        mpg123_close(s->decoder);
        if (!open_decoder(*s, true))
            return fail(kvlaudio_error_not_mp3);
    }
    // Opening looks for the first frame only as far as libmpg123's default limit, so data that
    // are not MP3 are refused after a short look. Once found, junk or a hole of zeros in the
    // middle is skipped however long it is: at the default limit (1 kB) the music would end there.
    mpg123_param(s->decoder, MPG123_RESYNC_LIMIT, -1, 0);

    // The first seconds are decoded here, so playing starts with sound whenever it is asked to.
    s->ring = std::make_unique<unsigned char[]>(ring_bytes);
    if (fill(*s))
        s->thread = std::thread(decode_loop, s.get());

    if (++g_audio.last_handle == 0)
        ++g_audio.last_handle;
    s->handle = g_audio.last_handle;
    g_audio.stream = std::move(s);
    t_error = kvlaudio_ok;
    return g_audio.last_handle;
}

KVLAUDIO_API int BASS_StreamPlay(std::uint32_t handle, int flush, std::uint32_t)
{
    Stream* s = current_stream(handle);
    if (!s)
        return fail(kvlaudio_error_handle);
    if (flush)
        return fail(kvlaudio_error_parameter);
    g_playing.store(s, std::memory_order_release);
    t_error = kvlaudio_ok;
    return 1;
}

KVLAUDIO_API std::uint32_t BASS_ChannelGetPosition(std::uint32_t handle)
{
    Stream* s = current_stream(handle);
    if (!s) {
        t_error = kvlaudio_error_handle;
        return 0xFFFFFFFFu;
    }
    t_error = kvlaudio_ok;
    return static_cast<std::uint32_t>(s->taken.load(std::memory_order_acquire));
}

KVLAUDIO_API int BASS_ChannelSetPosition(std::uint32_t handle, std::uint32_t pos)
{
    Stream* s = current_stream(handle);
    if (!s)
        return fail(kvlaudio_error_handle);
    // The decoder handle is the decoder thread's alone while it runs.
    s->stop_decoding();
    const std::uint64_t at = pos & ~std::uint32_t(3);
    bool sound_left = false;
    {
        // The ring starts again at the new position: the output must not take from it meanwhile.
        OutputLock lock;
        sound_left = mpg123_seek(s->decoder, static_cast<off_t>(at / 4), SEEK_SET) >= 0;
        s->written.store(at, std::memory_order_release);
        s->taken.store(at, std::memory_order_release);
    }
    // Past the end, or should the data not let the decoder get there: silence from here on.
    if (sound_left && fill(*s))
        s->thread = std::thread(decode_loop, s);
    t_error = kvlaudio_ok;
    return 1;
}

KVLAUDIO_API int BASS_ChannelPause(std::uint32_t handle)
{
    Stream* s = current_stream(handle);
    if (!s)
        return fail(kvlaudio_error_handle);
    OutputLock lock;
    g_playing.store(nullptr, std::memory_order_release);
    t_error = kvlaudio_ok;
    return 1;
}

}  // extern "C"
