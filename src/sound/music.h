// music.h -- the soundtrack: loading the audio library at run time, starting and closing it.
#pragma once

// File name of the audio library, looked for beside the executable first.
constexpr const char* music_library_file = "libkvlaudio.so";

// Loads the audio library, opens the default output at 44100 Hz and creates the stream for path,
// silent until music_play. 1 when the soundtrack is ready. 0 when the library cannot be loaded or
// lacks an entry point, there is no sound output or the soundtrack cannot be played: the library
// is then released again and music_error says which.
int music_load(const char* path);

// Why the last music_load returned 0, as the show puts it in its "Error" box: "Can't load
// libkvlaudio.so!", "Can't find BASS_Init in libkvlaudio.so!", "Can't initialize sound device!"
// or "Can't play <path>!". Empty after a successful load.
const char* music_error();

// The same reason as a code, in that order; music_ok after a successful load.
enum MusicFailure {
    music_ok = 0,
    music_no_library,          // the audio library cannot be loaded
    music_library_incomplete,  // it lacks an entry point
    music_no_output,           // no sound output could be opened
    music_unplayable,          // the soundtrack cannot be opened or played
};
MusicFailure music_failure();

// Starts the stream. Returns 1.
int music_play();

// Frees the audio library's output and unloads the library. Returns 1.
int music_close();

// Play position of the stream in seconds (bytes played / 176400).
float music_position();

// For a player that moves about in the soundtrack; the show itself never calls these. After a
// successful music_load, looks up the entry points they use. 1 when the library has them; 0 when
// it lacks one, with music_error saying which ("Can't find BASS_ChannelPause in libkvlaudio.so!")
// and music_failure music_library_incomplete.
int music_load_player_controls();

// Moves the soundtrack to show time `seconds` (clamped at 0), playing or not; past its end it is
// silent. Needs music_load_player_controls. Returns 1.
int music_seek(double seconds);

// Stops the soundtrack where it stands; music_play goes on from there. Needs
// music_load_player_controls. Returns 1.
int music_pause();
