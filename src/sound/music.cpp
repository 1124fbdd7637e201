// music.cpp -- the soundtrack: the audio library loaded at run time, one stream played once.
#include "sound/music.h"

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "sound/audio/kvlaudio.h"

namespace {

// The audio library while it is loaded, its entry points and the soundtrack stream. The library
// handle is null before loading and after unloading; the stream is 0 until music_load makes it.
struct MusicState {
    void*                    library = nullptr;
    BassErrorGetCodeFn       error_get_code = nullptr;
    BassInitFn               init = nullptr;
    BassFreeFn               free = nullptr;
    BassStartFn              start = nullptr;
    BassStreamCreateFileFn   stream_create_file = nullptr;
    BassStreamPlayFn         stream_play = nullptr;
    BassChannelGetPositionFn channel_get_position = nullptr;
    std::uint32_t            stream = 0;
};
MusicState g_music;

template <typename Fn>
void look_up(Fn& fn, const char* name)
{
    fn = reinterpret_cast<Fn>(platform_library_symbol(g_music.library, name));
}

[[noreturn]] void fail_unloaded(const std::string& text)
{
    platform_warning(text.c_str(), "Error");
    platform_exit(0);
}

}  // namespace

void music_load_library()
{
    g_music.library = platform_library_open(music_library_file);
    if (!g_music.library)
        fail_unloaded(std::string("Can't load ") + music_library_file + "!");

    look_up(g_music.error_get_code, "BASS_ErrorGetCode");
    look_up(g_music.init, "BASS_Init");
    look_up(g_music.free, "BASS_Free");
    look_up(g_music.start, "BASS_Start");
    look_up(g_music.stream_create_file, "BASS_StreamCreateFile");
    look_up(g_music.stream_play, "BASS_StreamPlay");
    look_up(g_music.channel_get_position, "BASS_ChannelGetPosition");

    // A library of the right name but the wrong make would crash at the first call; say which
    // entry point it lacks instead.
    const struct { const void* fn; const char* name; } entry_points[] = {
        {reinterpret_cast<const void*>(g_music.error_get_code), "BASS_ErrorGetCode"},
        {reinterpret_cast<const void*>(g_music.init), "BASS_Init"},
        {reinterpret_cast<const void*>(g_music.free), "BASS_Free"},
        {reinterpret_cast<const void*>(g_music.start), "BASS_Start"},
        {reinterpret_cast<const void*>(g_music.stream_create_file), "BASS_StreamCreateFile"},
        {reinterpret_cast<const void*>(g_music.stream_play), "BASS_StreamPlay"},
        {reinterpret_cast<const void*>(g_music.channel_get_position), "BASS_ChannelGetPosition"},
    };
    for (const auto& e : entry_points)
        if (!e.fn)
            music_fatal((std::string("Can't find ") + e.name + " in " + music_library_file + "!")
                            .c_str());
}

void music_unload_library()
{
    if (g_music.library) {
        platform_library_close(g_music.library);
        g_music.library = nullptr;
    }
}

void music_fatal(const char* text)
{
    platform_warning(text, "Error");
    if (g_music.free)
        g_music.free();
    music_unload_library();
    platform_exit(0);
}

int music_load(const char* path)
{
    music_load_library();
    if (!g_music.init(-1, 44100, 0, platform_foreground_window()))
        music_fatal("Can't initialize sound device!");
    g_music.start();
    g_music.stream = g_music.stream_create_file(0, path, 0, 0, 0);
    if (!g_music.stream)
        music_fatal((std::string("Can't play ") + path + "!").c_str());
    return 1;
}

int music_play()
{
    g_music.stream_play(g_music.stream, 0, 0);
    return 1;
}

int music_close()
{
    g_music.free();
    music_unload_library();
    return 1;
}

float music_position()
{
    const std::uint32_t bytes = g_music.channel_get_position(g_music.stream);
    return static_cast<float>(bytes * (1.0 / kvlaudio_bytes_per_second));
}
