// mp3_bytes.h -- soundtrack bytes built in code with no test framework: tones encoded with
// libmp3lame, and the damage a soundtrack can carry (ID3 tags, junk, holes of zeros), for the
// audio tests, the damaged-soundtrack generator and the fuzz seeds. Link with -lmp3lame.
#pragma once
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <lame/lame.h>

#include "media_bytes.h"

namespace kvlmedia {

// 16-bit samples of a sine tone, interleaved when stereo; the right channel has its own pitch so
// a swap of the channels would show.
inline std::vector<std::int16_t> tone(int rate, int channels, int frames, double left_hz,
                                      double right_hz)
{
    std::vector<std::int16_t> pcm;
    pcm.reserve(std::size_t(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        pcm.push_back(static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * left_hz * t)));
        if (channels == 2)
            pcm.push_back(static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * right_hz * t)));
    }
    return pcm;
}

// The samples as a constant-rate MP3 at their own rate. With info_frame, the first frame is the
// header frame that tells decoders the encoder's delay and padding, so a decoder gives back
// exactly as many frames as were encoded. Empty when libmp3lame refuses the settings.
inline Bytes encode_mp3(const std::vector<std::int16_t>& pcm, int rate, int channels,
                        int kbps = 128, bool info_frame = true)
{
    lame_global_flags* gf = lame_init();
    if (!gf)
        return {};
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, channels);
    lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 7);
    lame_set_bWriteVbrTag(gf, info_frame ? 1 : 0);
    lame_set_write_id3tag_automatic(gf, 0);
    Bytes out;
    if (lame_init_params(gf) == 0) {
        const int frames = static_cast<int>(pcm.size() / channels);
        out.resize(std::size_t(frames) * 5 / 4 + 7200 + 8192);
        int n = channels == 2
                    ? lame_encode_buffer_interleaved(gf, const_cast<short*>(pcm.data()), frames,
                                                     out.data(), static_cast<int>(out.size()))
                    : lame_encode_buffer(gf, pcm.data(), pcm.data(), frames, out.data(),
                                         static_cast<int>(out.size()));
        const int tail = n < 0 ? -1 : lame_encode_flush(gf, out.data() + n, static_cast<int>(out.size()) - n);
        out.resize(n < 0 || tail < 0 ? 0 : std::size_t(n + tail));
        if (info_frame && !out.empty()) {
            // The first frame was kept free for this header.
            unsigned char tag[4096];
            const std::size_t tag_size = lame_get_lametag_frame(gf, tag, sizeof tag);
            if (tag_size == 0 || tag_size > out.size())
                out.clear();
            else
                std::copy(tag, tag + tag_size, out.begin());
        }
    }
    lame_close(gf);
    return out;
}

// An ID3v2.3 tag of exactly size bytes (at least 21): the 10-byte header and one private frame
// of filler, as an embedded picture would make a tag large.
inline Bytes id3v2_tag(std::size_t size)
{
    const std::size_t body = size - 10, frame = body - 10;
    Bytes b = {'I', 'D', '3', 3, 0, 0};
    for (int i = 3; i >= 0; --i) b.push_back((body >> (7 * i)) & 0x7F);  // 7 bits a byte
    b.insert(b.end(), {'P', 'R', 'I', 'V'});
    for (int i = 3; i >= 0; --i) b.push_back((frame >> (8 * i)) & 0xFF);
    b.insert(b.end(), {0, 0});
    const std::string owner = "kovalin";
    b.insert(b.end(), owner.begin(), owner.end());
    b.push_back(0);
    b.resize(size, 0x5A);
    return b;
}

// An ID3v1 tag: 128 bytes at the end of a file, "TAG" and a title.
inline Bytes id3v1_tag(const std::string& title)
{
    Bytes b = {'T', 'A', 'G'};
    b.insert(b.end(), title.begin(), title.begin() + std::min<std::size_t>(title.size(), 30));
    b.resize(128, 0);
    b[127] = 255;  // no genre
    return b;
}

// size bytes of noise, the same for the same seed everywhere.
inline Bytes junk(std::size_t size, std::uint32_t seed)
{
    Bytes b(size);
    for (auto& x : b) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<std::uint8_t>(seed >> 24);
    }
    return b;
}

// The pieces one after the other.
inline Bytes joined(std::initializer_list<Bytes> pieces)
{
    Bytes all;
    for (const Bytes& p : pieces) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace kvlmedia
