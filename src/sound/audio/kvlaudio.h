// kvlaudio.h -- the audio library's entry points (libkvlaudio.so) and the pointer types its users
// look them up as. One output (44100 Hz, 16-bit, stereo), one MP3 stream at a time.
#pragma once
#include <cstdint>

#ifdef KVLAUDIO_BUILD
#define KVLAUDIO_API __attribute__((visibility("default")))
#else
#define KVLAUDIO_API
#endif

// Codes reported by BASS_ErrorGetCode for the last call made on the calling thread.
constexpr int kvlaudio_ok               = 0;
constexpr int kvlaudio_error_init       = 1;  // the output is not initialised
constexpr int kvlaudio_error_already    = 2;  // already initialised, or a stream already exists
constexpr int kvlaudio_error_device     = 3;  // no such device, or no output could be opened
constexpr int kvlaudio_error_rate       = 4;  // an output rate other than 44100
constexpr int kvlaudio_error_file_open  = 5;  // the file cannot be opened or read
constexpr int kvlaudio_error_not_mp3    = 6;  // the data is not MP3
constexpr int kvlaudio_error_handle     = 7;  // not the handle of the current stream
constexpr int kvlaudio_error_parameter  = 8;  // an argument this library does not support

// Bytes of one second of output: 44100 frames of two 16-bit samples.
constexpr std::uint32_t kvlaudio_output_rate      = 44100;
constexpr std::uint32_t kvlaudio_bytes_per_second = kvlaudio_output_rate * 4;

// Every entry point sets the code BASS_ErrorGetCode reports. Results: 1 or 0 for done or failed,
// a stream handle or 0, a byte count or 0xFFFFFFFF.
extern "C" {

KVLAUDIO_API int BASS_ErrorGetCode();

// Opens the default output (device -1) at freq, which must be 44100. flags and window are not
// used. The output stays paused until BASS_Start. 0 when already initialised or when no output
// can be opened.
KVLAUDIO_API int BASS_Init(int device, std::uint32_t freq, std::uint32_t flags, void* window);

// Stops the output and releases the stream and the output. Safe to call at any time, also when
// nothing is initialised and after SDL itself has been shut down. Returns 1.
KVLAUDIO_API int BASS_Free();

// Lets the output run; silence until a stream plays.
KVLAUDIO_API int BASS_Start();

// Makes the stream of an MP3, decoded to the output format (resampled, mono doubled). mem 0: file
// is a path, and the data are length bytes from offset (length 0: to the end of the file).
// mem nonzero: file points to length bytes in memory (offset added), which must stay valid until
// BASS_Free. flags are not used. One stream per initialisation. Returns its handle, or 0 when the
// output is not initialised, a stream exists, the file cannot be read or the data are not MP3.
KVLAUDIO_API std::uint32_t BASS_StreamCreateFile(int mem, const void* file, std::uint32_t offset,
                                                 std::uint32_t length, std::uint32_t flags);

// Starts playing the stream from where it stands; it plays once to its end. Restarting (flush
// nonzero) is not supported and fails. flags are not used.
KVLAUDIO_API int BASS_StreamPlay(std::uint32_t handle, int flush, std::uint32_t flags);

// Bytes of the stream handed to the output so far; 0xFFFFFFFF for a wrong handle.
KVLAUDIO_API std::uint32_t BASS_ChannelGetPosition(std::uint32_t handle);

// For players that move about in the sound; the show itself never calls these two.
//
// Moves the stream to byte pos of its decoded sound (rounded down to a whole frame of 4 bytes),
// whether it plays or not: a playing stream goes on from there, and BASS_ChannelGetPosition then
// reports pos. Past the end of the sound the stream stands at its end, silent. 0 for a wrong
// handle.
KVLAUDIO_API int BASS_ChannelSetPosition(std::uint32_t handle, std::uint32_t pos);

// Stops playing the stream where it stands; BASS_StreamPlay goes on from there. Once it returns,
// the output takes nothing more of the stream and the position stays. Pausing a stream that is
// not playing does nothing. 0 for a wrong handle.
KVLAUDIO_API int BASS_ChannelPause(std::uint32_t handle);

}  // extern "C"

using BassErrorGetCodeFn       = int (*)();
using BassInitFn               = int (*)(int, std::uint32_t, std::uint32_t, void*);
using BassFreeFn               = int (*)();
using BassStartFn              = int (*)();
using BassStreamCreateFileFn   = std::uint32_t (*)(int, const void*, std::uint32_t, std::uint32_t,
                                                 std::uint32_t);
using BassStreamPlayFn         = int (*)(std::uint32_t, int, std::uint32_t);
using BassChannelGetPositionFn = std::uint32_t (*)(std::uint32_t);
using BassChannelSetPositionFn = int (*)(std::uint32_t, std::uint32_t);
using BassChannelPauseFn       = int (*)(std::uint32_t);
