// mp3.cpp -- the MP3 encoder, through libmp3lame.
#include "sound/mp3.h"

#include <lame/lame.h>

std::vector<std::uint8_t> encode_mp3(const std::vector<std::int16_t>& interleaved, int rate, int kbps,
                                     const std::function<void(double)>& progress, std::string* error)
{
    std::vector<std::uint8_t> out;
    lame_global_flags* gf = lame_init();
    if (!gf) {
        *error = "cannot start the MP3 encoder";
        return out;
    }
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, 2);
    lame_set_mode(gf, JOINT_STEREO);
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 5);
    // The first frame carries the LAME tag (written last), with the delay and padding that
    // gapless decoders remove; no ID3 tags, so the file is the same on every run.
    lame_set_bWriteVbrTag(gf, 1);
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        *error = "the MP3 encoder refused its settings";
        return out;
    }
    // Frames are left/right pairs, so an odd trailing sample is dropped: 88201 samples give 44100
    // frames. With no frames, the loop and its progress calls are skipped and only the flush runs.
    const int frames = static_cast<int>(interleaved.size() / 2);
    const int chunk = rate;   // one second at a time
    // Sized for the encoder's worst case for one chunk of `rate` frames: at 44100 Hz that is 1.25
    // × 44100 + 7200 = 62325 bytes.
    std::vector<unsigned char> buf(static_cast<std::size_t>(1.25 * chunk + 7200));
    for (int at = 0; at < frames; at += chunk) {
        const int n = std::min(chunk, frames - at);
        // Each frame is two samples, so chunk `at` starts at sample 2·at.
        const int got = lame_encode_buffer_interleaved(gf, const_cast<short*>(interleaved.data() + 2 * static_cast<std::size_t>(at)),
                                                       n, buf.data(), static_cast<int>(buf.size()));
        if (got < 0) {
            lame_close(gf);
            *error = "the MP3 encoder failed";
            return {};
        }
        out.insert(out.end(), buf.begin(), buf.begin() + got);
        // The fraction reaches exactly 1 on the last chunk: with 100000 frames at 44100 Hz it runs
        // 0.441, 0.882, 1.0.
        progress(static_cast<double>(at + n) / frames);
    }
    const int tail = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
    // A negative return from the flush is ignored.
    if (tail > 0) out.insert(out.end(), buf.begin(), buf.begin() + tail);
    std::vector<unsigned char> tag(8192);
    const std::size_t tag_size = lame_get_lametag_frame(gf, tag.data(), tag.size());
    lame_close(gf);
    if (tag_size == 0 || tag_size > out.size()) {
        *error = "the MP3 encoder gave no LAME tag";
        return {};
    }
    // The tag replaces the first frame already in the output, which the size check above
    // guarantees exists.
    std::copy(tag.begin(), tag.begin() + static_cast<long>(tag_size), out.begin());
    return out;
}
