// render.cpp -- draws one animation at a fractional frame: visibility, track, placement, and the
// turned pictures laid onto the target, in bands of rows when helper threads run.
#include "anim/render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "anim/track.h"
#include "image/rotate.h"

#ifndef KVL_SINGLE_THREAD
#include <atomic>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#endif

namespace {

// The frame index whose visibility bytes decide, kept inside 0..frame_count-1. The schedule's
// frame is a rounded float and can land exactly on frame_count at the last instant of a row;
// a non-finite frame must not reach the integer conversion, where it has no defined result.
int frame_index(float frame, int frame_count)
{
    if (std::isnan(frame) || frame < 1.0f) return 0;
    if (frame >= static_cast<float>(frame_count)) return frame_count - 1;
    return static_cast<int>(frame);
}

// True, with the truncated position, when x and y convert to 32-bit integers. A damaged file
// can carry values (or produce curves) beyond that range or not a number; such an object lies
// wholly outside any bitmap, so it is not drawn.
bool pixel_position(float x, float y, std::int32_t* px, std::int32_t* py)
{
    constexpr float limit = 2147483648.0f;   // 2^31
    if (!(x > -limit && x < limit && y > -limit && y < limit)) return false;
    *px = static_cast<std::int32_t>(x);
    *py = static_cast<std::int32_t>(y);
    return true;
}

constexpr int max_helpers = 3;
constexpr int batch_capacity = 256;   // placements drawn together; more objects make more batches
constexpr int bands_per_thread = 2;   // a band left to a thread that was held up is a small one
constexpr int max_bands = bands_per_thread * (max_helpers + 1);

// The placements of one drawing and the bands of target rows they are drawn in. Written by the
// drawing thread only while no band of it is being drawn.
struct Batch {
    RotatePlacement placements[batch_capacity];
    int count = 0;
    Bitmap* target = nullptr;
    std::int64_t band_rows[max_bands + 1] = {};   // band b is rows [band_rows[b], band_rows[b + 1])
};

Batch g_batch;

void draw_rows(const Batch& b, std::int64_t first_row, std::int64_t end_row)
{
    for (int k = 0; k < b.count; ++k)
        rotate_draw_rows(b.placements[k], b.target, first_row, end_row);
}

#ifdef KVL_SINGLE_THREAD
void draw_batch(Batch& b)
{
    draw_rows(b, 0, b.target->height);
}
#else
constexpr int cost_slices = 64;       // the target's rows are weighed in this many slices

// What a placement costs to draw, per pixel of its box: sampling a turned picture takes several
// times as long as copying an upright one. Below min_shared_cost a drawing stays on one thread,
// as waking the helpers would take longer than they save.
constexpr double turned_pixel_cost = 4.0, upright_pixel_cost = 1.0;
constexpr double min_shared_cost = 65536.0;

// The helper threads and how bands are handed out. A batch is posted by storing its claim word
// (batch number << 32 | band count << 16 | next band) and bumping `posted`; every thread then
// takes bands by raising the next band in the claim word, so the count and the batch travel with
// each claim and a late helper can take nothing from a batch that has ended. The drawing thread
// takes bands too, so a helper that wakes late only misses its share.
//
// Whether sharing pays is measured, not assumed: on a machine whose cores are busy with other
// work a woken helper may not run for milliseconds, longer than a whole drawing. The time of
// each drawing large enough to share, per unit of its estimated cost, is averaged apart for
// drawings shared and drawn alone; the quicker way is taken, and the other tried again every
// probe_every such drawings, as the machine's load changes.
constexpr int probe_every = 16;
constexpr double average_weight = 0.25;
constexpr std::chrono::microseconds max_spin{200};

struct Helpers {
    std::thread* threads[max_helpers] = {};
    int count = 0;
    std::atomic<std::uint32_t> posted{0};
    std::atomic<bool> stopping{false};
    std::atomic<std::uint64_t> claims{0};
    std::atomic<int> bands_done{0};
    std::uint32_t batch_number = 0;
    double time_per_cost[2] = {0, 0};   // drawn alone, shared; 0 until tried
    int since_probe = 0;

    ~Helpers() { stop(); }

    void stop()
    {
        if (count == 0)
            return;
        stopping.store(true, std::memory_order_release);
        posted.fetch_add(1, std::memory_order_release);
        posted.notify_all();
        for (int k = 0; k < count; ++k) {
            threads[k]->join();
            delete threads[k];
            threads[k] = nullptr;
        }
        count = 0;
        stopping.store(false, std::memory_order_relaxed);
        time_per_cost[0] = time_per_cost[1] = 0;
        since_probe = 0;
    }
};

Helpers g_helpers;

void cpu_relax()
{
#if defined(__SSE2__)
    _mm_pause();
#endif
}

// Takes and draws bands of the posted batch until none is left.
void draw_bands()
{
    Helpers& h = g_helpers;
    std::uint64_t c = h.claims.load(std::memory_order_acquire);
    for (;;) {
        const int band_count = int(c >> 16 & 0xFFFF), band = int(c & 0xFFFF);
        if (band >= band_count)
            return;
        if (!h.claims.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        draw_rows(g_batch, g_batch.band_rows[band], g_batch.band_rows[band + 1]);
        if (h.bands_done.fetch_add(1, std::memory_order_acq_rel) + 1 == band_count)
            h.bands_done.notify_one();
        c = h.claims.load(std::memory_order_acquire);
    }
}

void helper_main()
{
    Helpers& h = g_helpers;
    std::uint32_t seen = 0;
    for (;;) {
        h.posted.wait(seen, std::memory_order_acquire);
        seen = h.posted.load(std::memory_order_acquire);
        if (h.stopping.load(std::memory_order_acquire))
            return;
        draw_bands();
    }
}

// Waits until all `bands` of the batch are drawn. A helper still drawing its band is running, so
// the wait spins for as long as a band should take: put to sleep, this thread could take longer
// to be woken on a busy machine than the whole drawing. Past that the helper has been held up,
// and the thread sleeps until it is done.
void wait_for_bands(int bands)
{
    Helpers& h = g_helpers;
    const auto give_up = std::chrono::steady_clock::now() + max_spin;
    for (int k = 1; h.bands_done.load(std::memory_order_acquire) < bands; ++k) {
        cpu_relax();
        if (k % 64 == 0 && std::chrono::steady_clock::now() > give_up)
            break;
    }
    for (int done; (done = h.bands_done.load(std::memory_order_acquire)) < bands;)
        h.bands_done.wait(done, std::memory_order_acquire);
}

// Cuts the target's rows into bands of about equal cost, whose total goes to *total_cost; 0
// bands when the drawing is too small to share.
int plan_bands(Batch& b, int threads, double* total_cost)
{
    const std::int64_t height = b.target->height;
    const std::int64_t slice_rows = (height + cost_slices - 1) / cost_slices;
    const int slices = int((height + slice_rows - 1) / slice_rows);
    double cost[cost_slices] = {};
    double total = 0;
    for (int k = 0; k < b.count; ++k) {
        const RotatePlacement& p = b.placements[k];
        const std::int64_t top = std::max<std::int64_t>(p.top, 0), bottom = std::min(p.bottom, height);
        if (top >= bottom)
            continue;
        double area = 0;
        for (int s = 0; s < p.outline->strip_count; ++s) {
            const PixelBox& strip = p.outline->strips[s];
            area += double(strip.right - strip.left) * double(strip.bottom - strip.top);
        }
        const double per_row = area * (p.turned ? turned_pixel_cost : upright_pixel_cost) / double(p.bottom - p.top);
        for (std::int64_t s = top / slice_rows; s * slice_rows < bottom; ++s) {
            const std::int64_t rows = std::min(bottom, (s + 1) * slice_rows) - std::max(top, s * slice_rows);
            cost[s] += per_row * double(rows);
            total += per_row * double(rows);
        }
    }
    *total_cost = total;
    if (total < min_shared_cost)
        return 0;
    const int wanted = std::min(slices, bands_per_thread * threads);
    int bands = 0;
    double before = 0;
    b.band_rows[0] = 0;
    for (int s = 0; s < slices && bands + 1 < wanted; ++s) {
        before += cost[s];
        if (before >= total * double(bands + 1) / double(wanted))
            b.band_rows[++bands] = std::min(height, (s + 1) * slice_rows);
    }
    if (b.band_rows[bands] < height)
        b.band_rows[++bands] = height;
    return bands;
}

// Whether to share the next drawing that could be.
bool choose_sharing(Helpers& h)
{
    if (h.time_per_cost[1] == 0)
        return true;
    if (h.time_per_cost[0] == 0)
        return false;
    const bool quicker = h.time_per_cost[1] < h.time_per_cost[0];
    if (++h.since_probe < probe_every)
        return quicker;
    h.since_probe = 0;
    return !quicker;
}

void draw_batch(Batch& b)
{
    Helpers& h = g_helpers;
    double cost = 0;
    const int bands = h.count > 0 ? plan_bands(b, h.count + 1, &cost) : 0;
    if (bands <= 1) {
        draw_rows(b, 0, b.target->height);
        return;
    }
    const bool share = choose_sharing(h);
    const auto start = std::chrono::steady_clock::now();
    if (share) {
        h.bands_done.store(0, std::memory_order_relaxed);
        ++h.batch_number;
        h.claims.store(std::uint64_t(h.batch_number) << 32 | std::uint64_t(bands) << 16, std::memory_order_release);
        h.posted.fetch_add(1, std::memory_order_release);
        h.posted.notify_all();
        draw_bands();
        wait_for_bands(bands);
    } else {
        draw_rows(b, 0, b.target->height);
    }
    const double taken = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / cost;
    double& average = h.time_per_cost[share ? 1 : 0];
    average = average == 0 ? taken : average + average_weight * (taken - average);
}
#endif

}  // namespace

namespace {

// Places every object visible at frame into b (whose target is set), handing b to draw whenever
// it is full and at the end.
template <class Draw>
void place_and_draw(Animation* animation, float frame, Batch& b, Draw draw)
{
    if (animation->frame_count <= 0) return;
    const int n = frame_index(frame, animation->frame_count);
    b.count = 0;
    for (int j = 1; j < animation->object_count; ++j) {
        AnimObject& o = animation->objects[j];
        if (o.hidden[n]) continue;
        float x, y, angle;
        track_eval(&o.track, frame, &x, &y, &angle);
        std::int32_t px, py;
        if (!std::isfinite(angle) || !pixel_position(x, y, &px, &py)) continue;
        b.placements[b.count++] = rotate_place(o.picture, &o.outline, angle, px, py);
        if (b.count == batch_capacity) {
            draw(b);
            b.count = 0;
        }
    }
    if (b.count > 0)
        draw(b);
}

}  // namespace

void draw_animation(Animation* animation, Bitmap* target, float frame)
{
    g_batch.target = target;
    place_and_draw(animation, frame, g_batch, [](Batch& b) { draw_batch(b); });
}

void draw_animation_alone(Animation* animation, Bitmap* target, float frame)
{
    // Each calling thread's own placements, made on its first drawing.
    thread_local std::unique_ptr<Batch> batch;
    if (!batch)
        batch = std::make_unique<Batch>();
    batch->target = target;
    place_and_draw(animation, frame, *batch, [](Batch& b) { draw_rows(b, 0, b.target->height); });
}

#ifdef KVL_SINGLE_THREAD
int render_start_helpers()
{
    return 0;
}

void render_stop_helpers()
{
}
#else
int render_start_helpers()
{
    Helpers& h = g_helpers;
    if (h.count > 0)
        return h.count;
    const int wanted = std::min<int>(max_helpers, int(std::thread::hardware_concurrency()) - 1);
    for (int k = 0; k < wanted; ++k) {
        std::thread* t = nullptr;
        try {
            t = new std::thread(helper_main);
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
        h.threads[h.count++] = t;
    }
    return h.count;
}

void render_stop_helpers()
{
    g_helpers.stop();
}
#endif
