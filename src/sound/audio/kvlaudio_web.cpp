// kvlaudio_web.cpp -- the audio library in the browser build: its entry points are JavaScript over
// Web Audio (kvlaudio.js), linked into the program; this table lets the music player find them by
// name, as it finds them in the library it loads on the desktop.
#include <iterator>

#include "platform/web/linked_libraries.h"
#include "sound/audio/kvlaudio.h"
#include "sound/music.h"

namespace {

const LinkedSymbol audio_symbols[] = {
    {"BASS_ErrorGetCode", reinterpret_cast<void*>(&BASS_ErrorGetCode)},
    {"BASS_Init", reinterpret_cast<void*>(&BASS_Init)},
    {"BASS_Free", reinterpret_cast<void*>(&BASS_Free)},
    {"BASS_Start", reinterpret_cast<void*>(&BASS_Start)},
    {"BASS_StreamCreateFile", reinterpret_cast<void*>(&BASS_StreamCreateFile)},
    {"BASS_StreamPlay", reinterpret_cast<void*>(&BASS_StreamPlay)},
    {"BASS_ChannelGetPosition", reinterpret_cast<void*>(&BASS_ChannelGetPosition)},
};

}  // namespace

const LinkedLibrary web_linked_libraries[] = {
    {music_library_file, audio_symbols, static_cast<int>(std::size(audio_symbols))},
};
const int web_linked_library_count = 1;
