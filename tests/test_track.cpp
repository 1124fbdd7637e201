// test_track.cpp -- key tracks: tangent set-up cases and evaluation at fractional frames.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "anim/track.h"

namespace {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();

// Keys with x as given, y = 2x + 1 and angle = -x, so every component is checked against x.
// Frames 0, 1, 2, ... unless given.
struct Track {
    std::vector<TrackKey> keys;
    KeyTrack track{};

    Track(const std::vector<float>& xs, const std::vector<float>& frames = {}, int loop = 0,
          int repeat = 0)
        : keys(xs.size())
    {
        for (std::size_t i = 0; i < xs.size(); ++i) {
            std::memset(&keys[i], 0, sizeof(TrackKey));
            keys[i].value[0] = xs[i];
            keys[i].value[1] = 2 * xs[i] + 1;
            keys[i].value[2] = -xs[i];
            keys[i].frame = frames.empty() ? static_cast<float>(i) : frames[i];
        }
        track.keys = keys.data();
        track.key_count = static_cast<int>(keys.size());
        track.loop = loop;
        track.repeat = repeat;
    }
    void setup() { track_setup(&track); }
    float eval(float time)
    {
        float x = -1, y = -1, a = -1;
        track_eval(&track, time, &x, &y, &a);
        if (!std::isnan(x)) {
            EXPECT_FLOAT_EQ(y, 2 * x + 1) << "time " << time;
            EXPECT_EQ(a, -x) << "time " << time;
        }
        return x;
    }
};

void expect_tangents(const Track& t, const std::vector<float>& in, const std::vector<float>& out)
{
    for (std::size_t i = 0; i < t.keys.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "key " << i);
        const TrackKey& k = t.keys[i];
        EXPECT_NEAR(k.in_tangent[0], in[i], 1e-5);
        EXPECT_NEAR(k.out_tangent[0], out[i], 1e-5);
        EXPECT_FLOAT_EQ(k.in_tangent[1], 2 * k.in_tangent[0]);
        EXPECT_FLOAT_EQ(k.out_tangent[1], 2 * k.out_tangent[0]);
        EXPECT_EQ(k.in_tangent[2], -k.in_tangent[0]);
        EXPECT_EQ(k.out_tangent[2], -k.out_tangent[0]);
    }
}

}  // namespace

TEST(Track, SetupTangentsByCase)
{
    const std::vector<float> five = {0, 10, 30, 20, 0};
    const struct {
        const char* name;
        std::vector<float> xs, frames;
        int loop, repeat;
        std::vector<float> in, out;   // 0 where a tangent is not written
    } cases[] = {
        {"one key", {7}, {}, 0, 0, {0}, {0}},
        {"one key looped", {7}, {}, 1, 0, {0}, {0}},
        {"two keys", {0, 10}, {}, 0, 0, {0, 10}, {10, 0}},
        {"two keys looped", {0, 10}, {}, 1, 1, {0, 10}, {10, 0}},
        {"two keys, frames 0 and 10", {0, 10}, {0, 10}, 0, 0, {0, 10}, {10, 0}},
        {"three keys open", {0, 10, 40}, {}, 0, 0, {0, 20, 35}, {5, 20, 0}},
        {"three keys uneven", {0, 10, 40}, {0, 1, 3}, 0, 0,
         {0, 40.0f / 3, 45 - 40.0f / 3}, {15 - 40.0f / 6, 80.0f / 3, 0}},
        {"five keys looped", five, {}, 1, 0, {-5, 15, 5, -15, -5}, {-5, 15, 5, -15, -5}},
        {"five keys open", five, {}, 0, 0, {0, 15, 5, -15, -22.5}, {7.5, 15, 5, -15, 0}},
        {"five keys repeat only", five, {}, 0, 1, {0, 15, 5, -15, -22.5}, {7.5, 15, 5, -15, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Track t(c.xs, c.frames, c.loop, c.repeat);
        t.setup();
        expect_tangents(t, c.in, c.out);
    }
}

TEST(Track, SetupShapeParameters)
{
    // Keys 0, 10, 40: dP = 10 and dN = 30 at key 1.
    const struct {
        const char* name;
        int key;
        float tension, continuity, bias;
        std::vector<float> in, out;
    } cases[] = {
        {"tension 1 inner", 1, 1, 0, 0, {0, 0, 35}, {5, 0, 0}},
        {"continuity 1 inner", 1, 0, 1, 0, {0, 30, 35}, {5, 10, 0}},
        {"bias 1 inner", 1, 0, 0, 1, {0, 10, 35}, {5, 10, 0}},
        {"tension 0.5 first key", 0, 0.5f, 0, 0, {0, 20, 35}, {2.5, 20, 0}},
        {"continuity and bias of an end key are not read", 2, 0, 1, 1, {0, 20, 35}, {5, 20, 0}},
        {"tension 0.5 last key", 2, 0.5f, 0, 0, {0, 20, 17.5}, {5, 20, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Track t({0, 10, 40});
        t.keys[c.key].tension = c.tension;
        t.keys[c.key].continuity = c.continuity;
        t.keys[c.key].bias = c.bias;
        t.setup();
        expect_tangents(t, c.in, c.out);
    }

    Track two({0, 10});
    two.keys[1].tension = 0.5f;
    two.setup();
    expect_tangents(two, {0, 5}, {10, 0});
}

TEST(Track, WeightsAreRoundedToFloatBeforeUse)
{
    const float tension = 0.1f, continuity = 0.1f, bias = 0.3f;
    Track t({0, 10, 40});
    t.keys[1].tension = tension;
    t.keys[1].continuity = continuity;
    t.keys[1].bias = bias;
    t.setup();

    const double T = tension, C = continuity, B = bias;
    const double k1 = (1 - T) * (1 - C) * (1 + B), k2 = (1 - T) * (1 + C) * (1 - B);
    const float rounded = static_cast<float>(0.5 * (double(float(k1)) * 10 + double(float(k2)) * 30));
    const float unrounded = static_cast<float>(0.5 * (k1 * 10 + k2 * 30));
    ASSERT_NE(rounded, unrounded);   // the case tells the two apart
    EXPECT_EQ(t.keys[1].in_tangent[0], rounded);
}

TEST(Track, EvaluatesValues)
{
    const struct {
        const char* name;
        std::vector<float> xs, frames;
        std::vector<std::pair<float, float>> time_value;
    } cases[] = {
        {"one key", {7}, {}, {{-3, 7}, {0, 7}, {2.5f, 7}, {nan_f, 7}}},
        {"straight line", {0, 10}, {0, 10}, {{5, 5}, {2.5f, 2.5f}, {10, 10}}},
        {"three keys", {0, 10, 40}, {},
         {{0.5f, 3.125f}, {1.5f, 23.125f}, {1, 10}, {2, 40}, {2.5f, 40}, {-1, 0}, {0, 0}}},
        {"not a number or infinite", {0, 10, 40}, {}, {{nan_f, 0}, {inf_f, 40}, {-inf_f, 0}}},
        {"uneven spacing at its keys", {0, 10, 40}, {0, 1, 3}, {{1, 10}, {3, 40}, {3.5f, 40}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Track t(c.xs, c.frames);
        t.setup();
        for (const auto& [time, value] : c.time_value) EXPECT_FLOAT_EQ(t.eval(time), value) << time;
    }

    std::vector<float> hundred(100);
    for (int i = 0; i < 100; ++i) hundred[i] = static_cast<float>(i * i % 37);
    Track t(hundred);
    t.setup();
    EXPECT_EQ(t.eval(99.5f), hundred[99]);
    EXPECT_EQ(t.eval(98), hundred[98]);
    EXPECT_EQ(t.eval(0), hundred[0]);
}

TEST(Track, EaseReshapesTheParameter)
{
    // Two keys 0 and 1 one frame apart have tangents 1 and 1, so the value equals the parameter.
    const struct {
        const char* name;
        float ease_from0, ease_to1, ease_to0, ease_from1;
        std::vector<std::pair<float, float>> u_eased;
    } cases[] = {
        {"none", 0, 0, 0, 0, {{0.25f, 0.25f}, {0.75f, 0.75f}}},
        {"out of key 0", 0.5f, 0, 0, 0, {{0, 0}, {0.25f, 1.0f / 12}, {0.75f, 2.0f / 3}, {1, 1}}},
        {"both ends, scaled down", 1, 1, 0, 0, {{0.25f, 0.125f}, {0.5f, 0.5f}, {0.75f, 0.875f}, {1, 1}}},
        {"into key 1 only", 0, 0.5f, 0, 0, {{0.25f, 1.0f / 3}, {0.75f, 11.0f / 12}, {1, 1}}},
        {"ease fields of the other ends are not read", 0, 0, 1, 1, {{0.25f, 0.25f}, {0.75f, 0.75f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Track t({0, 1});
        t.keys[0].ease_from = c.ease_from0;
        t.keys[1].ease_to = c.ease_to1;
        t.keys[0].ease_to = c.ease_to0;
        t.keys[1].ease_from = c.ease_from1;
        t.setup();
        for (const auto& [u, eased] : c.u_eased) EXPECT_FLOAT_EQ(t.eval(u), eased) << u;
    }
}

TEST(Track, RepeatAndLoopWrapTheTime)
{
    const std::vector<float> xs = {0, 10, 30, 20, 5};
    for (int loop : {0, 1}) {
        SCOPED_TRACE(loop ? "loop" : "repeat");
        Track plain(xs);
        plain.setup();
        const float at_2_5 = plain.eval(2.5f);
        Track wrapped(xs, {}, loop, !loop);
        wrapped.setup();
        if (!loop) {
            EXPECT_EQ(wrapped.eval(6.5f), at_2_5);
        }
        EXPECT_FLOAT_EQ(wrapped.eval(4), 0);    // fmod(4, 4) = 0: key 0, not key 4
        EXPECT_FLOAT_EQ(wrapped.eval(-1), 0);   // the remainder keeps the sign
        EXPECT_FLOAT_EQ(wrapped.eval(nan_f), 0);
        EXPECT_FLOAT_EQ(wrapped.eval(inf_f), 0);
    }

    // The remainder is of the time itself: with keys at 2..6, time 7 becomes 2 + 3 = 5 (key 3).
    Track shifted(xs, {2, 3, 4, 5, 6}, 0, 1);
    shifted.setup();
    EXPECT_FLOAT_EQ(shifted.eval(7), 20);
}

TEST(Track, EvaluationLeavesTheTrackAlone)
{
    Track t({0, 10, 40, 5});
    t.keys[2].tension = 0.3f;
    t.setup();
    const std::vector<TrackKey> before = t.keys;
    float x, y, a;
    for (float time : {-1.0f, 0.3f, 1.0f, 2.7f, 3.0f, 9.0f}) {
        track_eval(&t.track, time, &x, &y, &a);
        EXPECT_EQ(std::memcmp(before.data(), t.keys.data(), sizeof(TrackKey) * before.size()), 0);
    }
}
