// test_draw_reference.cpp -- draw_animation leaves exactly the pixels of the plain composition
// (reference rotation, then a byte-by-byte transparent copy) in the target, drawing alone and in
// bands with the helper threads: on built scenes of awkward sizes and placements, and on the
// generated show, where draw_animation_alone on two threads at once is held to it too; and a
// placed picture drawn in parts of rows equals a rotation followed by the blit.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "anim/render.h"
#include "anim_fixtures.h"
#include "built_animation.h"
#include "draw_reference.h"
#include "show/show.h"
#include "generated_show.h"
#include "image/blit.h"
#include "image/rotate.h"

namespace {

// Two copies of the same scene, one per way of drawing, with targets full of the same old
// pixels.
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

// Draws frame both ways and compares the targets.
void expect_same_drawing(const Pair& p, float frame, const std::string& what)
{
    draw_animation(p.fast, p.fast_target, frame);
    draw_animation_reference(p.slow, p.slow_target, frame);
    ASSERT_EQ(pixels_of(p.fast_target), pixels_of(p.slow_target)) << what << " frame " << frame;
}

// Runs each check once drawing alone and once with the helper threads, when this machine can
// start any (the show's bands are then drawn in parallel).
template <typename Check>
void alone_and_with_helpers(Check check)
{
    for (const bool helpers : {false, true}) {
        if (helpers && render_start_helpers() == 0)
            break;
        SCOPED_TRACE(helpers ? "with helpers" : "alone");
        check();
        render_stop_helpers();
        if (testing::Test::HasFatalFailure())
            return;
    }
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
    alone_and_with_helpers([&] {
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
                const Pair p{&fast.animation, &slow.animation, ft.get(), st.get()};
                // Frames step by a fraction that is no whole number of keys, back and forth, so
                // each object is drawn over its own earlier picture at nearby and distant angles.
                for (float f = 0.0f; f < 23.9f && !testing::Test::HasFatalFailure(); f += 0.73f)
                    expect_same_drawing(p, f, what);
                for (float f : {23.0f, 5.0f, 2.0f, 12.5f, 0.25f, 22.99f})
                    if (!testing::Test::HasFatalFailure())
                        expect_same_drawing(p, f, what);
            }
    });
}

// A placed picture drawn in a few parts of rows (some empty, some beyond the target) leaves what
// a rotation into a square of its size followed by the transparent blit of the whole square
// leaves: squares and other shapes, small and cut into strips, angle 0 among the angles,
// placements across and beyond every edge, empty pictures, pictures inside larger squares.
TEST(DrawReference, PlacedPictureInPartsEqualsRotationThenBlit)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 2000 && !HasFatalFailure(); ++round) {
        // One round in eight large enough to be cut into several strips.
        const int most = round % 8 == 0 ? 400 : 90;
        const int w = 1 + int(rng() % most), h = round % 3 == 0 ? 1 + int(rng() % most) : w;
        const int tw = 1 + int(rng() % (most + 30)), th = 1 + int(rng() % (most + 30));
        const int x = int(rng() % (tw + 2 * w + 20)) - w - 10, y = int(rng() % (th + 2 * h + 20)) - h - 10;
        const float angle = rng() % 4 == 0 ? 0.0f : float(int(rng() % 4000) - 2000) / 7.0f;
        std::unique_ptr<Bitmap, void (*)(Bitmap*)> src(bitmap_create(w, h, nullptr), bitmap_free);
        // Noise over the whole source, or a disc of it, whose strips are narrower than its box.
        const bool disc = round % 2 == 0;
        for (int i = 0; i < w * h; ++i) {
            const double dx = (i % w + 0.5) / w - 0.5, dy = (i / w + 0.5) / h - 0.5;
            const bool inside = !disc || dx * dx + dy * dy < 0.2;
            src->pixels[i] = !inside || rng() % 3 == 0 ? 0 : std::uint8_t(rng());
        }
        if (rng() % 6 == 0)
            std::memset(src->pixels, 0, std::size_t(w) * h);
        // Every other round keeps only a picture inside the square, at random margins (0 outside
        // it), as the loader keeps an object's picture and never its square.
        int ml = 0, mt = 0, pw = w, ph = h;
        if (round % 2 == 1) {
            ml = int(rng() % (w / 4 + 1)), mt = int(rng() % (h / 4 + 1));
            pw = w - ml - int(rng() % (w / 4 + 1)), ph = h - mt - int(rng() % (h / 4 + 1));
        }
        std::unique_ptr<Bitmap, void (*)(Bitmap*)> picture(bitmap_create(pw, ph, nullptr), bitmap_free);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                const bool inside = c >= ml && c < ml + pw && r >= mt && r < mt + ph;
                if (inside)
                    picture->rows[r - mt][c - ml] = src->rows[r][c];
                else
                    src->rows[r][c] = 0;
            }
        std::unique_ptr<Bitmap, void (*)(Bitmap*)> square(bitmap_create(w, h, nullptr), bitmap_free);
        std::unique_ptr<Bitmap, void (*)(Bitmap*)> fast_target(bitmap_create(tw, th, nullptr), bitmap_free);
        std::unique_ptr<Bitmap, void (*)(Bitmap*)> slow_target(bitmap_create(tw, th, nullptr), bitmap_free);
        fill_random(fast_target.get(), rng);
        std::memcpy(slow_target->pixels, fast_target->pixels, std::size_t(tw) * th);

        const RotateOutline outline = rotate_outline_placed(picture.get(), w, h, ml, mt);
        const RotatePlacement placed = rotate_place(picture.get(), &outline, angle, x, y);
        std::int64_t cuts[4] = {-5, int(rng() % (th + 1)), int(rng() % (th + 1)), th + 5};
        std::sort(cuts, cuts + 4);
        for (int part : {2, 0, 1})   // out of order: each part stands alone
            rotate_draw_rows(placed, fast_target.get(), cuts[part], cuts[part + 1]);
        rotate_bitmap(square.get(), src.get(), angle);
        blit_bitmap(square.get(), slow_target.get(), 0, 0, x, y, w, h, 1);
        ASSERT_EQ(pixels_of(fast_target.get()), pixels_of(slow_target.get()))
            << "round " << round << ": " << w << "x" << h << " holding " << pw << "x" << ph << " at (" << ml << ","
            << mt << ") at angle " << angle << ", onto " << tw << "x" << th
            << " at (" << x << "," << y << ") in rows cut at " << cuts[1] << " and " << cuts[2];
    }
}

// Every scene of the generated show (when the build made it, loaded as the show loads it) at some
// forty fractional frames over its whole length, drawn into the 800x600 frame as the show does,
// cleared before each pass: alone, with the helpers, and by two threads at once with
// draw_animation_alone.
TEST(DrawReference, EverySceneOfTheGeneratedShow)
{
    if (generated_show_package().empty())
        GTEST_SKIP() << "no generated show";
    ShowState fast, slow;
    ShowError error;
    // The drawn show is loaded as the show loads it: pictures read through, decoded by the loader.
    const int loaded = load_generated_show(&fast, &error, true) && load_generated_show(&slow, &error);
    show_finish_loading();
    std::vector<AnimationPtr> keep;
    for (const ShowState* show : {&fast, &slow})
        for (Animation* a : show->animations)
            keep.emplace_back(a);
    ASSERT_EQ(loaded, 1) << error.message;

    std::unique_ptr<Bitmap, void (*)(Bitmap*)> ft(bitmap_create(800, 600, nullptr), bitmap_free);
    std::unique_ptr<Bitmap, void (*)(Bitmap*)> st(bitmap_create(800, 600, nullptr), bitmap_free);
    // The plain drawing, the slow part, is done once per frame for both ways of drawing.
    for (int a = 0; a < show_animation_count; ++a) {
        const float frames = float(fast.animations[a]->frame_count);
        for (float f = 0.0f; f < frames && !HasFatalFailure(); f += frames / 41.3f) {
            std::memset(st->pixels, 0, 800 * 600);
            draw_animation_reference(slow.animations[a], st.get(), f);
            for (const bool helpers : {false, true}) {
                if (helpers && render_start_helpers() == 0)
                    break;
                std::memset(ft->pixels, 0, 800 * 600);
                draw_animation(fast.animations[a], ft.get(), f);
                render_stop_helpers();
                ASSERT_EQ(pixels_of(ft.get()), pixels_of(st.get()))
                    << show_animation_names[a] << " frame " << f << (helpers ? " with helpers" : " alone");
            }
            // Two threads drawing at once, each on its own, as the video export draws frames:
            // this scene, and another scene whose pixels draw_animation has just given. A few
            // times over, so that the drawings overlap.
            const int b = (a + show_animation_count / 2) % show_animation_count;
            const float g = f / frames * float(fast.animations[b]->frame_count);
            std::unique_ptr<Bitmap, void (*)(Bitmap*)> other(bitmap_create(800, 600, nullptr), bitmap_free);
            draw_animation(fast.animations[b], other.get(), g);
            int wrong[2] = {0, 0};
            std::atomic<int> ready{0};
            auto draw_alone = [&](int k) {
                Animation* animation = fast.animations[k == 0 ? a : b];
                const Bitmap* expected = k == 0 ? st.get() : other.get();
                std::unique_ptr<Bitmap, void (*)(Bitmap*)> target(bitmap_create(800, 600, nullptr), bitmap_free);
                ready.fetch_add(1);
                while (ready.load() < 2) {
                }
                for (int n = 0; n < 6; ++n) {
                    std::memset(target->pixels, 0, 800 * 600);
                    draw_animation_alone(animation, target.get(), k == 0 ? f : g);
                    wrong[k] += std::memcmp(target->pixels, expected->pixels, 800 * 600) != 0;
                }
            };
            std::thread second(draw_alone, 1);
            draw_alone(0);
            second.join();
            ASSERT_EQ(wrong[0], 0) << show_animation_names[a] << " frame " << f << " beside " << show_animation_names[b];
            ASSERT_EQ(wrong[1], 0) << show_animation_names[b] << " frame " << g << " beside " << show_animation_names[a];
        }
    }
}
