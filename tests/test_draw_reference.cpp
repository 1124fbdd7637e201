// test_draw_reference.cpp -- draw_animation leaves exactly the pixels of the plain composition
// (reference rotation, then a byte-by-byte transparent copy) in the target and in every drawn
// work square: on built scenes of awkward sizes and placements, and on the generated show; and
// the rotation that lands its rows as it goes equals a rotation followed by the blit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "anim/render.h"
#include "anim_fixtures.h"
#include "built_animation.h"
#include "draw_reference.h"
#include "driver/demo.h"
#include "image/blit.h"
#include "image/rotate.h"

namespace {

// Two copies of the same scene, one per way of drawing, with targets full of the same old
// pixels and work squares full of the same junk.
struct Pair {
    Animation* fast;
    Animation* slow;
    Bitmap* fast_target;
    Bitmap* slow_target;
};

std::vector<std::uint8_t> pixels_of(const Bitmap* b)
{
    return {b->pixels, b->pixels + std::size_t(b->width) * b->height};
}

// Draws frame both ways and compares the targets and the squares of the objects drawn.
void expect_same_drawing(const Pair& p, float frame, const std::string& what)
{
    draw_animation(p.fast, p.fast_target, frame);
    draw_animation_reference(p.slow, p.slow_target, frame);
    ASSERT_EQ(pixels_of(p.fast_target), pixels_of(p.slow_target)) << what << " frame " << frame;
    for (int j = 1; j < p.fast->object_count; ++j)
        ASSERT_EQ(pixels_of(p.fast->objects[j].work), pixels_of(p.slow->objects[j].work))
            << what << " frame " << frame << ", work square of slot " << j;
}

void fill_random(Bitmap* b, std::mt19937& rng)
{
    for (std::size_t i = 0; i < std::size_t(b->width) * b->height; ++i)
        b->pixels[i] = std::uint8_t(rng());
}

// A scene of objects of odd and even sides from 1 to 301, each with a picture of holes and a
// ragged edge, moving through and beyond the target's edges, turning through whole and
// fractional angles (keys of exactly 0 included), hidden in some frames, overlapping.
void build_scene(BuiltAnimation& built, unsigned seed, int target_w, int target_h)
{
    std::mt19937 rng(seed);
    const int sides[] = {1, 2, 7, 31, 60, 64, 99, 150, 201, 301};
    const int frames = built.animation.frame_count;
    for (int side : sides) {
        std::vector<TrackKey> keys;
        std::vector<std::uint8_t> hidden;
        const float x0 = float(int(rng() % (target_w + 2 * side)) - side - side / 2);
        const float y0 = float(int(rng() % (target_h + 2 * side)) - side - side / 2);
        const float dx = float(int(rng() % 61) - 30), dy = float(int(rng() % 41) - 20);
        const float turn = float(int(rng() % 160) - 80) / 3.0f;
        for (int f = 0; f < frames; ++f) {
            const float angle = f % 5 == 2 ? 0.0f : f % 7 == 3 ? 64.0f * float(f % 4) : turn * float(f) + 0.37f;
            keys.push_back(built_key(float(f), x0 + dx * float(f), y0 + dy * float(f), angle));
            hidden.push_back(rng() % 6 == 0);
        }
        Bitmap* sprite = built.add(side, keys, hidden);
        const int pic = std::max(1, side * 2 / 3), off = (side - pic) / 2;
        for (int y = 0; y < pic; ++y)
            for (int x = 0; x < pic; ++x)
                sprite->rows[off + y][off + x] = rng() % 9 == 0 ? 0 : std::uint8_t(1 + rng() % 255);
        if (side > 2)
            sprite->rows[rng() % side][rng() % side] = std::uint8_t(1 + rng() % 255);   // a stray dot
    }
    built.finish();
}

} // namespace

TEST(DrawReference, BuiltScenesOfEverySizeAndPlacement)
{
    const struct { int w, h; } targets[] = {{800, 600}, {97, 61}, {3, 5}};
    for (const auto& t : targets)
        for (unsigned seed = 1; seed <= 3; ++seed) {
            const std::string what = std::to_string(t.w) + "x" + std::to_string(t.h) + " seed " + std::to_string(seed);
            BuiltAnimation fast(24), slow(24);
            build_scene(fast, seed, t.w, t.h);
            build_scene(slow, seed, t.w, t.h);
            std::mt19937 rng(seed);
            std::unique_ptr<Bitmap, void (*)(Bitmap*)> ft(bitmap_create(t.w, t.h, nullptr), bitmap_free);
            std::unique_ptr<Bitmap, void (*)(Bitmap*)> st(bitmap_create(t.w, t.h, nullptr), bitmap_free);
            fill_random(ft.get(), rng);
            std::memcpy(st->pixels, ft->pixels, std::size_t(t.w) * t.h);
            for (int j = 1; j < fast.animation.object_count; ++j) {
                fill_random(fast.objects[j].work, rng);
                std::memcpy(slow.objects[j].work->pixels, fast.objects[j].work->pixels,
                            std::size_t(fast.objects[j].work->width) * fast.objects[j].work->height);
            }
            const Pair p{&fast.animation, &slow.animation, ft.get(), st.get()};
            // Frames step by a fraction that is no whole number of keys, back and forth, so each
            // square is redrawn over its own earlier picture at nearby and distant angles.
            for (float f = 0.0f; f < 23.9f && !HasFatalFailure(); f += 0.73f)
                expect_same_drawing(p, f, what);
            for (float f : {23.0f, 5.0f, 2.0f, 12.5f, 0.25f, 22.99f})
                if (!HasFatalFailure())
                    expect_same_drawing(p, f, what);
        }
}

// The rotation that lands its rows on a target leaves what a rotation followed by the transparent
// blit of the whole square leaves, in both bitmaps: squares and other shapes, destinations of
// other sizes, angle 0 among the angles, placements across and beyond every edge.
TEST(DrawReference, RotationLandingAsItGoesEqualsRotationThenBlit)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 2000 && !HasFatalFailure(); ++round) {
        const int w = 1 + int(rng() % 90), h = round % 3 == 0 ? 1 + int(rng() % 90) : w;
        const int dw = round % 5 == 0 ? 1 + int(rng() % 90) : w, dh = round % 5 == 0 ? 1 + int(rng() % 90) : h;
        const int tw = 1 + int(rng() % 120), th = 1 + int(rng() % 120);
        const int x = int(rng() % (tw + 2 * dw + 20)) - dw - 10, y = int(rng() % (th + 2 * dh + 20)) - dh - 10;
        const float angle = rng() % 4 == 0 ? 0.0f : float(int(rng() % 4000) - 2000) / 7.0f;
        std::unique_ptr<Bitmap, void (*)(Bitmap*)> src(bitmap_create(w, h, nullptr), bitmap_free);
        for (int i = 0; i < w * h; ++i)
            src->pixels[i] = rng() % 3 == 0 ? 0 : std::uint8_t(rng());
        if (rng() % 6 == 0)
            std::memset(src->pixels, 0, std::size_t(w) * h);
        std::unique_ptr<Bitmap, void (*)(Bitmap*)> fast_work(bitmap_create(dw, dh, nullptr), bitmap_free);
        std::unique_ptr<Bitmap, void (*)(Bitmap*)> slow_work(bitmap_create(dw, dh, nullptr), bitmap_free);
        std::unique_ptr<Bitmap, void (*)(Bitmap*)> fast_target(bitmap_create(tw, th, nullptr), bitmap_free);
        std::unique_ptr<Bitmap, void (*)(Bitmap*)> slow_target(bitmap_create(tw, th, nullptr), bitmap_free);
        fill_random(fast_work.get(), rng);
        fill_random(fast_target.get(), rng);
        std::memcpy(slow_work->pixels, fast_work->pixels, std::size_t(dw) * dh);
        std::memcpy(slow_target->pixels, fast_target->pixels, std::size_t(tw) * th);
        rotate_bitmap_onto(fast_work.get(), src.get(), angle, fast_target.get(), x, y);
        rotate_bitmap(slow_work.get(), src.get(), angle);
        blit_bitmap(slow_work.get(), slow_target.get(), 0, 0, x, y, dw, dh, 1);
        const std::string what = "round " + std::to_string(round) + ": " + std::to_string(w) + "x" + std::to_string(h) +
                                 " into " + std::to_string(dw) + "x" + std::to_string(dh) + " at angle " +
                                 std::to_string(angle) + ", onto " + std::to_string(tw) + "x" + std::to_string(th) +
                                 " at (" + std::to_string(x) + "," + std::to_string(y) + ")";
        ASSERT_EQ(pixels_of(fast_work.get()), pixels_of(slow_work.get())) << what;
        ASSERT_EQ(pixels_of(fast_target.get()), pixels_of(slow_target.get())) << what;
    }
}

// Every scene of the generated show (when the build made it) at some forty fractional frames
// over its whole length, drawn into the 800x600 frame as the show does, cleared before each pass.
TEST(DrawReference, EverySceneOfTheGeneratedShow)
{
    const char* dir = std::getenv("KVL_SHOW_DIR");
    const std::string path = std::string(dir && *dir ? dir : KVL_SHOW_DIR) + "/kvl.dat";
    if (access(path.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no generated show at " << path;

    // The pictures' diagnostic lines are not this test's business.
    std::fflush(stdout);
    const int saved = dup(1), null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    ShowState fast, slow;
    std::string error;
    const int loaded = show_load(&fast, path.c_str(), &error) && show_load(&slow, path.c_str(), &error);
    std::fflush(stdout);
    dup2(saved, 1);
    close(null);
    close(saved);
    ASSERT_EQ(loaded, 1) << error;

    std::unique_ptr<Bitmap, void (*)(Bitmap*)> ft(bitmap_create(800, 600, nullptr), bitmap_free);
    std::unique_ptr<Bitmap, void (*)(Bitmap*)> st(bitmap_create(800, 600, nullptr), bitmap_free);
    for (int a = 0; a < show_animation_count; ++a) {
        AnimationPtr keep_fast(fast.animations[a]), keep_slow(slow.animations[a]);
        const Pair p{fast.animations[a], slow.animations[a], ft.get(), st.get()};
        const float frames = float(fast.animations[a]->frame_count);
        for (float f = 0.0f; f < frames && !HasFatalFailure(); f += frames / 41.3f) {
            std::memset(ft->pixels, 0, 800 * 600);
            std::memset(st->pixels, 0, 800 * 600);
            expect_same_drawing(p, f, show_animation_names[a]);
        }
    }
}
