// music.h -- the soundtrack: loading the audio library at run time, starting and closing it.
#pragma once

// File name of the audio library, looked for beside the executable first.
constexpr const char* music_library_file = "libkvlaudio.so";

// Loads the audio library, opens the default output at 44100 Hz and creates the stream for path,
// silent until music_play. Returns 1; on any failure it shows an "Error" box ("Can't load
// libkvlaudio.so!", "Can't initialize sound device!", "Can't play <path>!", or a missing entry
// point) and ends the process with status 0.
int music_load(const char* path);

// Starts the stream. Returns 1.
int music_play();

// Frees the audio library's output and unloads the library. Returns 1.
int music_close();

// Play position of the stream in seconds (bytes played / 176400).
float music_position();

// Loads the library and looks up its entry points (ends the process when it cannot be loaded).
void music_load_library();
// Unloads the library if it is loaded.
void music_unload_library();
// Shows text in an "Error" box, frees and unloads the audio library, ends the process with 0.
[[noreturn]] void music_fatal(const char* text);
