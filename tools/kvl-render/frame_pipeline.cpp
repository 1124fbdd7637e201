// frame_pipeline.cpp -- drawing threads over a ring of frame slots.
#include "frame_pipeline.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "anim/render.h"

namespace {

// A slot of the ring: frame k lives in slot k % slots from its preparation until it is consumed.
struct Slot {
    // Filled in on the calling thread by prepare before the frame is counted in prepared.
    FrameJob                  job;
    Bitmap*                   pixels = nullptr;
    std::vector<std::uint8_t> yuv;
    // Set under the lock by the drawing thread once yuv holds the frame, and cleared when the slot
    // is prepared again.
    bool                      done = false;
};

struct Ring {
    std::mutex              lock;
    std::condition_variable work, finished;
    std::vector<Slot>       slots;
    std::int64_t            prepared = 0;   // frames whose jobs are filled in
    std::int64_t            taken = 0;      // frames a drawing thread has begun
    bool                    stopping = false;

    // Runs on every return of run_frame_pipeline, the early ones included, after the threads are
    // joined.
    ~Ring()
    {
        for (Slot& s : slots)
            bitmap_free(s.pixels);
    }
};

void draw_frames(Ring* ring)
{
    std::unique_lock<std::mutex> hold(ring->lock);
    for (;;) {
        // Wakes for a frame that is prepared but not yet taken, or for the end of the run.
        ring->work.wait(hold, [ring] { return ring->stopping || ring->taken < ring->prepared; });
        // Ending wins over waiting work: once the run stops, frames that are prepared but not
        // taken are never drawn.
        if (ring->stopping)
            return;
        // Incremented under the lock, so each frame goes to exactly one thread. With 4 threads
        // there are 10 slots, and frame 13 goes to slot 3.
        Slot& s = ring->slots[std::size_t(ring->taken++ % std::int64_t(ring->slots.size()))];
        // The drawing runs without the lock, so that the threads work at the same time; the
        // calling thread leaves the slot alone until done is set.
        hold.unlock();
        // Index 0 everywhere, because a job draws onto a cleared frame.
        std::memset(s.pixels->pixels, 0, std::size_t(s.pixels->width) * s.pixels->height);
        draw_animation_alone(s.job.animation, s.pixels, s.job.frame);
        frame_to_yuv420(s.pixels, s.job.palette, s.yuv.data());
        hold.lock();
        s.done = true;
        ring->finished.notify_all();
    }
}

// Limited-range BT.601 luma and chroma of one colour; chroma with 8 fraction bits, offset so that
// it stays positive.
struct YuvEntry {
    std::uint8_t  y;
    std::int32_t  cb, cr;
};

YuvEntry yuv_of(const PaletteEntry& c)
{
    const double r = c.red, g = c.green, b = c.blue;
    // White (255, 255, 255) gives y = 16 + 219 = 235 and cb = cr = 128; black gives 16 and 128.
    const double y = 16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0;
    const double cb = 128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0;
    const double cr = 128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0;
    // Chroma is kept times 256, so the four values summed in frame_to_yuv420 are rounded only
    // once.
    return {static_cast<std::uint8_t>(std::lround(y)), static_cast<std::int32_t>(std::lround(cb * 256.0)),
            static_cast<std::int32_t>(std::lround(cr * 256.0))};
}

}  // namespace

std::size_t yuv420_size(int width, int height)
{
    // For 800x600: 480000 bytes of luma plus two chroma planes of 120000 each, 720000 in all.
    return std::size_t(width) * height * 3 / 2;
}

void frame_to_yuv420(const Bitmap* frame, const Palette& palette, std::uint8_t* out)
{
    // 256 conversions per frame instead of one per pixel.
    YuvEntry table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = yuv_of(palette.colors[i]);
    const int w = frame->width, h = frame->height;
    std::uint8_t* luma = out;
    std::uint8_t* cb = out + std::size_t(w) * h;
    std::uint8_t* cr = cb + std::size_t(w / 2) * (h / 2);
    for (int y = 0; y < h; y += 2) {
        const std::uint8_t* top = frame->rows[y];
        // Pixels are read two rows and two columns at a time, so an odd height or width would read
        // past the frame.
        const std::uint8_t* bottom = frame->rows[y + 1];
        std::uint8_t* l0 = luma + std::size_t(y) * w;
        std::uint8_t* l1 = l0 + w;
        for (int x = 0; x < w; x += 2) {
            // The four Cb values of the block are summed; +512 and >>10 divide by 4 and by 256
            // with rounding. Four whites give (4*32768 + 512) >> 10 = 128.
            const YuvEntry& a = table[top[x]];
            const YuvEntry& b = table[top[x + 1]];
            const YuvEntry& c = table[bottom[x]];
            const YuvEntry& d = table[bottom[x + 1]];
            l0[x] = a.y;
            l0[x + 1] = b.y;
            l1[x] = c.y;
            l1[x + 1] = d.y;
            *cb++ = static_cast<std::uint8_t>((a.cb + b.cb + c.cb + d.cb + 512) >> 10);
            *cr++ = static_cast<std::uint8_t>((a.cr + b.cr + c.cr + d.cr + 512) >> 10);
        }
    }
}

std::int64_t run_frame_pipeline(const FramePipeline& pipeline, std::int64_t count)
{
    // If hardware_concurrency reports 0, the clamp below makes it 1.
    int threads = pipeline.threads > 0 ? pipeline.threads : int(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, 16);
    Ring ring;
    // Two frames per thread: one being drawn, one drawn and waiting its turn; two more for the
    // frame being consumed and the one prepared next.
    ring.slots.resize(std::size_t(2 * threads + 2));
    for (Slot& s : ring.slots) {
        s.pixels = bitmap_create(pipeline.width, pipeline.height, nullptr);
        // -1 before any thread exists; the Ring destructor frees the bitmaps already made.
        if (!s.pixels)
            return -1;
        s.yuv.resize(yuv420_size(pipeline.width, pipeline.height));
    }
    std::vector<std::thread> drawing;
    // If some threads start before one fails, the run goes on with fewer threads.
    try {
        for (int k = 0; k < threads; ++k)
            drawing.emplace_back(draw_frames, &ring);
    } catch (const std::system_error&) {
        if (drawing.empty())
            return -1;
    }
    const std::int64_t slots = std::int64_t(ring.slots.size());
    std::int64_t consumed = 0;
    while (consumed < count) {
        // Slot prepared % slots was last used by frame prepared - slots, already consumed, and no
        // thread takes it until prepared is incremented, so filling it needs no lock.
        while (ring.prepared < count && ring.prepared - consumed < slots) {
            Slot& s = ring.slots[std::size_t(ring.prepared % slots)];
            pipeline.prepare(ring.prepared, &s.job);
            std::lock_guard<std::mutex> hold(ring.lock);
            s.done = false;
            ++ring.prepared;
            ring.work.notify_one();
        }
        Slot& s = ring.slots[std::size_t(consumed % slots)];
        {
            std::unique_lock<std::mutex> hold(ring.lock);
            // Waits for this frame only; later frames may already be done.
            ring.finished.wait(hold, [&s] { return s.done; });
        }
        // A false result stops the run, and fewer than count frames are returned.
        if (!pipeline.consume(consumed, s.yuv.data(), s.yuv.size()))
            break;
        ++consumed;
    }
    {
        std::lock_guard<std::mutex> hold(ring.lock);
        // A thread that is drawing finishes its frame, then sees stopping at its next wait.
        ring.stopping = true;
        ring.work.notify_all();
    }
    // The threads hold a pointer to the ring, so they are joined before it is destroyed.
    for (std::thread& t : drawing)
        t.join();
    return consumed;
}
