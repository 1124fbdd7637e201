// frame_pipeline.h -- the frames of a run drawn on several threads at once and handed on in
// order, and the conversion of an indexed frame to the planar YUV 4:2:0 that the video takes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "anim/animation.h"
#include "image/bitmap.h"

// Bytes of a width x height frame in planar YUV 4:2:0 (width and height even): the Y plane, then
// the Cb and Cr planes at half the width and height.
std::size_t yuv420_size(int width, int height);

// Converts an indexed frame (even width and height) with its palette into out (yuv420_size bytes):
// BT.601 with limited range, as video players take untagged standard-definition video. Each Cb and
// Cr sample is the mean over its 2x2 block of pixels.
void frame_to_yuv420(const Bitmap* frame, const Palette& palette, std::uint8_t* out);

// What frame k of a run shows: animation drawn at fractional frame `frame` onto a cleared frame,
// in palette.
struct FrameJob {
    Animation* animation = nullptr;
    float      frame = 0.0f;
    Palette    palette{};
};

struct FramePipeline {
    int width = 0, height = 0;
    int threads = 0;   // drawing threads; 0: one per processor core
    // Fills in frame k's job; called on the calling thread for k = 0, 1, ... in order, up to a
    // few frames ahead of the frames consumed.
    std::function<void(std::int64_t k, FrameJob* job)> prepare;
    // Takes frame k's YUV 4:2:0 bytes; called on the calling thread for k = 0, 1, ... in order.
    // Returning false stops the run.
    std::function<bool(std::int64_t k, const std::uint8_t* yuv, std::size_t size)> consume;
};

// Runs frames 0 to count-1 through the pipeline: each is prepared, then drawn and converted on one
// of the drawing threads, the frames after it being drawn meanwhile, then consumed. Returns the
// number of frames consumed, which is count unless consume stopped the run or the threads or
// their frames could not be made (then -1, before anything is prepared). The threads end before
// it returns.
std::int64_t run_frame_pipeline(const FramePipeline& pipeline, std::int64_t count);
