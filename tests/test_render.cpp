// test_render.cpp -- drawing an animation: visibility, placement, slot order, frame index limits.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/render.h"
#include "anim_fixtures.h"
#include "draw_reference.h"
#include "show/running_order.h"
#include "fixtures.h"
#include "image/rotate.h"

namespace {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();
constexpr int target_w = 40, target_h = 30;
constexpr std::uint8_t background = 200;

struct BitmapRelease {
    void operator()(Bitmap* b) const { bitmap_free(b); }
};
using BitmapPtr = std::unique_ptr<Bitmap, BitmapRelease>;

// A 6x4 picture (squares of side 9, picture at column 1, row 2) with a hole of 0 in it.
Bytes picture(std::uint8_t base)
{
    Bytes p(24);
    for (int i = 0; i < 24; ++i) p[i] = static_cast<std::uint8_t>(base + i);
    p[9] = 0;
    return p;
}

// Per-frame (x, y, angle) given as functions of the frame, and the frames in which it is hidden.
struct ObjectMotion {
    float (*x)(int);
    float (*y)(int);
    float angle;
    std::vector<int> hidden_frames;
};

AnimationPtr load_show(int frames, const std::vector<ObjectMotion>& motions)
{
    std::vector<AniObject> specs;
    FixtureEntries entries;
    for (std::size_t k = 0; k < motions.size(); ++k) {
        AniObject o;
        o.name = "o" + std::to_string(k + 1);
        o.hidden.assign(frames, 0);
        for (int j = 0; j < frames; ++j) {
            o.x.push_back(motions[k].x(j));
            o.y.push_back(motions[k].y(j));
            o.angle.push_back(motions[k].angle);
        }
        for (int j : motions[k].hidden_frames) o.hidden[j] = 1;
        specs.push_back(o);
        entries.push_back({"p/" + o.name + ".pcx", pcx_picture(6, 4, picture(static_cast<std::uint8_t>(10 + 40 * k)))});
    }
    entries.push_back({"a.ani", ani_file("p", frames, specs)});
    open_fixture_package(entries);
    AnimationPtr a = load_fixture_animation("a.ani");
    EXPECT_NE(a, nullptr);
    return a;
}

// The square an object turns in, picture and margins.
BitmapPtr square_of(const AnimObject& o)
{
    return BitmapPtr(object_square(o));
}

BitmapPtr filled_target()
{
    BitmapPtr t(bitmap_create(target_w, target_h, nullptr));
    std::memset(t->pixels, background, target_w * target_h);
    return t;
}

// What the target should hold: the background with each square laid over it at (x, y), index 0
// see-through, in the order given.
struct Placement {
    const Bitmap* square;
    int x, y;
};
void expect_target(const Bitmap* target, const std::vector<Placement>& placements)
{
    std::vector<std::uint8_t> want(target_w * target_h, background);
    for (const auto& p : placements)
        for (int r = 0; r < p.square->height; ++r)
            for (int c = 0; c < p.square->width; ++c) {
                const int tx = p.x + c, ty = p.y + r;
                const std::uint8_t v = p.square->rows[r][c];
                if (v && tx >= 0 && tx < target_w && ty >= 0 && ty < target_h) want[ty * target_w + tx] = v;
            }
    int wrong = 0;
    for (int i = 0; i < target_w * target_h && wrong < 5; ++i)
        if (target->pixels[i] != want[i]) {
            ADD_FAILURE() << "pixel (" << i % target_w << "," << i / target_w << "): "
                          << int(target->pixels[i]) << " wanted " << int(want[i]);
            ++wrong;
        }
}

float x_steps(int j) { return 2.0f * j; }
float y_steps(int j) { return 1.0f * j; }
float at_zero(int) { return 0; }

}  // namespace

TEST(Render, VisibilityComesFromTheWholeFrameAndPlaceFromTheFraction)
{
    // Keys one frame apart on a straight line: the track is linear, x = 2 f, y = f.
    AnimationPtr a = load_show(14, {{x_steps, y_steps, 0, {12}}, {x_steps, y_steps, 0, {13}}});
    ASSERT_NE(a, nullptr);
    BitmapPtr target = filled_target();
    draw_animation(a.get(), target.get(), 12.9f);
    // Slot 1 is hidden in frame 12; slot 2 is drawn at x = 25.8, y = 12.9.
    expect_target(target.get(), {{square_of(a->objects[2]).get(), 25, 12}});

    target = filled_target();
    draw_animation(a.get(), target.get(), 13.0f);
    expect_target(target.get(), {{square_of(a->objects[1]).get(), 26, 13}});
}

TEST(Render, PositionsAreTruncatedTowardZero)
{
    const struct {
        const char* name;
        float (*x)(int);
        float (*y)(int);
        int X, Y;
    } cases[] = {
        {"-0.7 gives 0", [](int) { return -0.7f; }, [](int) { return -0.7f; }, 0, 0},
        {"-1.2 gives -1", [](int) { return -1.2f; }, [](int) { return -1.2f; }, -1, -1},
        {"3.99 gives 3", [](int) { return 3.99f; }, [](int) { return 5.5f; }, 3, 5},
        {"partly past the right and bottom edges", [](int) { return 36.0f; }, [](int) { return 27.9f; }, 36, 27},
        {"wholly outside", [](int) { return -500.0f; }, [](int) { return 8000.0f; }, -500, 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationPtr a = load_show(3, {{c.x, c.y, 0, {}}});
        ASSERT_NE(a, nullptr);
        BitmapPtr target = filled_target();
        draw_animation(a.get(), target.get(), 1.5f);
        expect_target(target.get(), {{square_of(a->objects[1]).get(), c.X, c.Y}});
    }
}

TEST(Render, AngleTurnsTheSprite)
{
    AnimationPtr a = load_show(3, {{[](int) { return 4.0f; }, [](int) { return 6.0f; }, 64, {}}});
    ASSERT_NE(a, nullptr);
    BitmapPtr turned(bitmap_create(9, 9, nullptr));
    const BitmapPtr square = square_of(a->objects[1]);
    rotate_bitmap(turned.get(), square.get(), 64);
    ASSERT_NE(std::memcmp(turned->pixels, square->pixels, 81), 0);

    BitmapPtr target = filled_target();
    draw_animation(a.get(), target.get(), 1.0f);
    expect_target(target.get(), {{turned.get(), 4, 6}});
}

TEST(Render, HigherSlotsCoverLowerOnesExceptWhereZero)
{
    // Slot 2 sits two columns right of slot 1; slot 3 is hidden and leaves everything alone.
    AnimationPtr a = load_show(2, {{[](int) { return 5.0f; }, [](int) { return 5.0f; }, 0, {}},
                                   {[](int) { return 7.0f; }, [](int) { return 5.0f; }, 0, {}},
                                   {[](int) { return 5.0f; }, [](int) { return 5.0f; }, 0, {0, 1}}});
    ASSERT_NE(a, nullptr);
    BitmapPtr target = filled_target();
    draw_animation(a.get(), target.get(), 0.5f);
    expect_target(target.get(), {{square_of(a->objects[1]).get(), 5, 5}, {square_of(a->objects[2]).get(), 7, 5}});
    // Where slot 2's hole (picture pixel 3,1) lies over slot 1's picture, slot 1 shows through.
    EXPECT_EQ(target->rows[5 + 2 + 1][7 + 1 + 3], square_of(a->objects[1])->rows[2 + 1][1 + 3 + 2]);
}

TEST(Render, NothingToDraw)
{
    BitmapPtr target = filled_target();
    AnimationPtr no_objects = load_show(3, {});
    ASSERT_NE(no_objects, nullptr);
    ASSERT_EQ(no_objects->object_count, 1);
    draw_animation(no_objects.get(), target.get(), 1.0f);

    // An animation without frames has no visibility byte to read, whatever the frame.
    AnimationPtr no_frames = load_show(0, {{at_zero, at_zero, 0, {}}});
    ASSERT_NE(no_frames, nullptr);
    for (float f : {0.0f, 0.5f, -1.0f, nan_f}) draw_animation(no_frames.get(), target.get(), f);
    expect_target(target.get(), {});
}

TEST(Render, LastInstantOfARowLandsOnTheFrameCount)
{
    // fanclub.ani's last row runs from t = 11 (frame 11) to t = 19 (toward frame_count). One step
    // below 19 s, the rounded frame is frame_count itself, past the last visibility byte.
    for (int frames : {12, 13}) {
        SCOPED_TRACE(frames);
        const float t = 18.999998f;
        const float p = static_cast<float>((double(t) - 11.0) / (19.0 - 11.0));
        const float f = static_cast<float>(11.0 + (double(frames) - 11.0) * p);
        ASSERT_EQ(f, static_cast<float>(frames));

        // Hidden in every frame but the last, so only the last frame's byte lets it be drawn.
        std::vector<int> hidden;
        for (int j = 0; j + 1 < frames; ++j) hidden.push_back(j);
        AnimationPtr a = load_show(frames, {{x_steps, at_zero, 0, hidden}});
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(running_order_find_row(running_order_builtin(), t), 1);
        EXPECT_EQ(running_order_frame(running_order_builtin(), 1, t, a->frame_count), f);
        BitmapPtr target = filled_target();
        draw_animation(a.get(), target.get(), f);
        // The track holds its last key past the end: x = 2 (frames - 1).
        expect_target(target.get(), {{square_of(a->objects[1]).get(), 2 * (frames - 1), 0}});
    }
}

TEST(Render, FramesOutsideTheRangeUseTheNearestIndex)
{
    constexpr int frames = 5;
    const struct {
        const char* name;
        float frame;
        int visible_frame;   // the one frame the object is shown in
        int x;
    } cases[] = {
        {"not a number: first frame, first key", nan_f, 0, 0},
        {"minus infinity", -inf_f, 0, 0},
        {"below zero", -3.5f, 0, 0},
        {"plus infinity: last frame, last key", inf_f, frames - 1, 2 * (frames - 1)},
        {"far past the end", 1e9f, frames - 1, 2 * (frames - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> hidden;
        for (int j = 0; j < frames; ++j)
            if (j != c.visible_frame) hidden.push_back(j);
        AnimationPtr a = load_show(frames, {{x_steps, at_zero, 0, hidden}});
        ASSERT_NE(a, nullptr);
        BitmapPtr target = filled_target();
        draw_animation(a.get(), target.get(), c.frame);
        expect_target(target.get(), {{square_of(a->objects[1]).get(), c.x, 0}});
    }
}

TEST(Render, UnplaceableValuesAreNotDrawn)
{
    // Values a damaged file may carry: no integer position or no finite angle exists for them.
    const struct {
        const char* name;
        float x, y, angle;
    } cases[] = {
        {"x not a number", nan_f, 1, 0},
        {"y infinite", 1, inf_f, 0},
        {"x beyond 32 bits", 3e9f, 1, 0},
        {"y below 32 bits", 1, -3e9f, 0},
        {"angle not a number", 1, 1, nan_f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AniObject o;
        o.name = "o";
        o.x = {c.x, c.x};
        o.y = {c.y, c.y};
        o.angle = {c.angle, c.angle};
        open_fixture_package({{"a.ani", ani_file("p", 2, {o})}, {"p/o.pcx", pcx_picture(6, 4, picture(10))}});
        AnimationPtr a = load_fixture_animation("a.ani");
        ASSERT_NE(a, nullptr);
        BitmapPtr target = filled_target();
        draw_animation(a.get(), target.get(), 0.0f);
        expect_target(target.get(), {});
    }
}
