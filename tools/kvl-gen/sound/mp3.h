// mp3.h -- encoding 16-bit stereo PCM as a constant-rate MP3 with a LAME/Xing tag, so that
// decoders which honour the tag drop the encoder's delay and padding and keep the exact length.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Interleaved left/right samples at `rate`; kbps a standard MP3 bit rate. progress(fraction) is
// called now and then. Empty on failure, with the reason in *error.
std::vector<std::uint8_t> encode_mp3(const std::vector<std::int16_t>& interleaved, int rate, int kbps,
                                     const std::function<void(double)>& progress, std::string* error);
