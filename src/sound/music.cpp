// music.cpp -- the soundtrack: the audio library loaded at run time, one stream played once.
#include "sound/music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "sound/audio/kvlaudio.h"

namespace {

// The audio library while it is loaded, its entry points and the soundtrack stream. The library
// handle is null before loading and after unloading; the stream is 0 until music_load makes it.
struct MusicState {
    void*                    library = nullptr;
    BassInitFn               init = nullptr;
    BassFreeFn               free = nullptr;
    BassStartFn              start = nullptr;
    BassStreamCreateFileFn   stream_create_file = nullptr;
    BassStreamPlayFn         stream_play = nullptr;
    BassChannelGetPositionFn channel_get_position = nullptr;
    BassChannelSetPositionFn channel_set_position = nullptr;   // a player's, looked up on request
    BassChannelPauseFn       channel_pause = nullptr;
    std::uint32_t            stream = 0;
    std::string              error;   // why the last music_load failed; empty after a success
    MusicFailure             failure = music_ok;
};
MusicState g_music;

template <typename Fn>
bool look_up(Fn& fn, const char* name)
{
    fn = reinterpret_cast<Fn>(platform_library_symbol(g_music.library, name));
    return fn != nullptr;
}

// Releases whatever of the library a failed load got to, and keeps the reason.
int fail(MusicFailure failure, std::string text)
{
    if (g_music.free)
        g_music.free();
    if (g_music.library)
        platform_library_close(g_music.library);
    g_music = MusicState{};
    g_music.error = std::move(text);
    g_music.failure = failure;
    return 0;
}

}  // namespace

int music_load(const char* path)
{
    g_music.error.clear();
    g_music.failure = music_ok;
    g_music.library = platform_library_open(music_library_file);
    if (!g_music.library)
        return fail(music_no_library, std::string("Can't load ") + music_library_file + "!");

    // A library of the right name but the wrong make would crash at the first call; say which
    // entry point it lacks instead.
    const char* missing = nullptr;
    if (!look_up(g_music.init, "BASS_Init")) missing = "BASS_Init";
    else if (!look_up(g_music.free, "BASS_Free")) missing = "BASS_Free";
    else if (!look_up(g_music.start, "BASS_Start")) missing = "BASS_Start";
    else if (!look_up(g_music.stream_create_file, "BASS_StreamCreateFile")) missing = "BASS_StreamCreateFile";
    else if (!look_up(g_music.stream_play, "BASS_StreamPlay")) missing = "BASS_StreamPlay";
    else if (!look_up(g_music.channel_get_position, "BASS_ChannelGetPosition")) missing = "BASS_ChannelGetPosition";
    if (missing)
        return fail(music_library_incomplete, std::string("Can't find ") + missing + " in " + music_library_file + "!");

    if (!g_music.init(-1, 44100, 0, platform_foreground_window()))
        return fail(music_no_output, "Can't initialize sound device!");
    g_music.start();
    g_music.stream = g_music.stream_create_file(0, path, 0, 0, 0);
    if (!g_music.stream)
        return fail(music_unplayable, std::string("Can't play ") + path + "!");
    return 1;
}

const char* music_error()
{
    return g_music.error.c_str();
}

MusicFailure music_failure()
{
    return g_music.failure;
}

int music_play()
{
    g_music.stream_play(g_music.stream, 0, 0);
    return 1;
}

int music_close()
{
    g_music.free();
    platform_library_close(g_music.library);
    g_music.library = nullptr;
    return 1;
}

float music_position()
{
    const std::uint32_t bytes = g_music.channel_get_position(g_music.stream);
    return static_cast<float>(bytes * (1.0 / kvlaudio_bytes_per_second));
}

int music_load_player_controls()
{
    const char* missing = nullptr;
    if (!look_up(g_music.channel_set_position, "BASS_ChannelSetPosition")) missing = "BASS_ChannelSetPosition";
    else if (!look_up(g_music.channel_pause, "BASS_ChannelPause")) missing = "BASS_ChannelPause";
    if (!missing)
        return 1;
    g_music.error = std::string("Can't find ") + missing + " in " + music_library_file + "!";
    g_music.failure = music_library_incomplete;
    return 0;
}

int music_seek(double seconds)
{
    // Whole output frames of 4 bytes; the library would round down to one anyway.
    const double frames = std::floor(std::max(seconds, 0.0) * kvlaudio_output_rate);
    const double bytes = std::min(frames * 4.0, 4294967292.0);
    g_music.channel_set_position(g_music.stream, static_cast<std::uint32_t>(bytes));
    return 1;
}

int music_pause()
{
    g_music.channel_pause(g_music.stream);
    return 1;
}
