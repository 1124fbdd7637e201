// video.h -- an ffmpeg process that encodes YUV 4:2:0 frames (yuv420p, as frame_pipeline.h makes
// them) with the soundtrack into an H.264 and AAC MP4.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/types.h>

#include "output.h"

struct VideoEncoder {
    pid_t      pid = -1;
    int        fd = -1;          // write end of ffmpeg's standard input
    OutputFile file;             // ffmpeg writes its temporary file until the run has succeeded
    int        messages_fd = -1; // an unnamed file that holds what ffmpeg printed on its standard error
};

struct VideoSettings {
    int         width, height;
    double      fps;
    std::string music_path;
    double      audio_start;     // seconds into the soundtrack at the first frame
    double      duration;        // seconds of soundtrack to take: the frames' length
};

// Starts ffmpeg (found on PATH, run with an argument vector, no shell) reading width x height
// frames in planar YUV 4:2:0 (BT.601, limited range: frame_pipeline.h) from a pipe, muxing H.264
// with the soundtrack as AAC into the temporary file of an output file for path (output.h). The
// frames come ready in the encoder's own format, and the video and sound encoders run their fast
// settings (x264's veryfast preset, whose files are hardly larger than its medium's for this
// flat-coloured show; the AAC encoder's fast coder), so that ffmpeg keeps up with frames drawn
// on every core. 0 with a message in *error when that file cannot be
// made or ffmpeg cannot be started, naming ffmpeg when it is missing.
int video_start(VideoEncoder* video, const std::string& path, const VideoSettings& settings,
                std::string* error);

// Hands one frame of yuv420_size(width, height) bytes to ffmpeg. 0 when ffmpeg no longer takes them; the
// caller then ends the run with video_finish, which tells why.
int video_write_frame(VideoEncoder* video, const std::uint8_t* yuv, std::size_t size);

// Ends the input, waits for ffmpeg and, when it succeeded and took every frame (complete), commits
// the file under its final name. 0 with a message otherwise, Can't write "PATH": why, with
// ffmpeg's last line about it (the temporary name shown as PATH); then no file is left behind.
int video_finish(VideoEncoder* video, bool complete, std::string* error);

// Stops ffmpeg and removes its unfinished file.
void video_abort(VideoEncoder* video);
