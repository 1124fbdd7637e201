// test_schedule.cpp -- the built-in show's rows and fractional frames at the boundaries that
// matter, looked up as the show looks them up in the running order a package without one plays.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "show/running_order.h"

namespace {

const RunningOrder& builtin()
{
    static const RunningOrder order = running_order_builtin();
    return order;
}

int schedule_find_row(float t)
{
    return running_order_find_row(builtin(), t);
}

float schedule_frame(int row, float t, const Animation* current)
{
    return running_order_frame(builtin(), row, t, current->frame_count);
}

}  // namespace

TEST(Schedule, TableIsAscendingWithNeighbouringRowsOfOneAnimation)
{
    for (int i = 0; i + 1 < schedule_row_count; ++i)
        ASSERT_LT(show_schedule[i].time, show_schedule[i + 1].time) << "row " << i;
    EXPECT_EQ(show_schedule[25].time, 170.0f);
    EXPECT_EQ(show_schedule[25].animation, 12);
    // The rows of each animation stand next to each other, in index order 0 to 11.
    for (int i = 0; i + 1 < schedule_row_count - 1; ++i) {
        const int step = show_schedule[i + 1].animation - show_schedule[i].animation;
        ASSERT_TRUE(step == 0 || step == 1) << "row " << i;
    }
    EXPECT_EQ(show_schedule[0].animation, 0);
    EXPECT_EQ(show_schedule[24].animation, 11);
}

TEST(Schedule, RowBeginsAtItsOwnTime)
{
    const struct { float t; int row; } cases[] = {
        {0.0f, 0},     {5.5f, 0},         {11.0f, 1},   {std::nextafter(11.0f, 0.0f), 0},
        {19.0f, 2},    {std::nextafter(164.0f, 0.0f), 22}, {164.0f, 23}, {165.0f, 24},
        {169.95f, 24}, {std::nextafter(170.0f, 0.0f), 24},  {170.0f, -1}, {250.0f, -1},
        {-0.001f, -1}, {std::numeric_limits<float>::quiet_NaN(), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t);
        EXPECT_EQ(schedule_find_row(c.t), c.row);
    }
}

TEST(Schedule, FrameRunsFromRowFrameTowardNextFrameOrFrameCount)
{
    Animation fanclub{};
    fanclub.frame_count = 48;
    Animation roruve{};
    roruve.frame_count = 60;
    Animation buchty{};
    buchty.frame_count = 30;
    const struct { int row; float t; const Animation* a; float frame; } cases[] = {
        {0, 0.0f, &fanclub, 0.0f},
        {0, 5.5f, &fanclub, 5.5f},
        {1, 11.0f, &fanclub, 11.0f},
        {1, 15.0f, &fanclub, 11.0f + (48.0f - 11.0f) * 0.5f},
        {2, 19.0f, &buchty, 0.0f},
        {3, 23.5f, &buchty, 7.0f},
        {24, 167.5f, &roruve, 1.0f + (60.0f - 1.0f) * 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " t=" << c.t);
        EXPECT_EQ(schedule_frame(c.row, c.t, c.a), c.frame);
    }
}

TEST(Schedule, FrameIsContinuousAcrossRowsOfOneAnimation)
{
    Animation baba1{};
    baba1.frame_count = 50;
    const float before = schedule_frame(5, std::nextafter(53.0f, 0.0f), &baba1);
    const float after = schedule_frame(6, 53.0f, &baba1);
    EXPECT_EQ(after, 23.0f);
    EXPECT_NEAR(before, 23.0f, 1e-4);
    EXPECT_LE(before, after);
}

TEST(Schedule, EachAnimationsScenesAndLargestFrame)
{
    // What the tools read from the table: when each animation plays and the most frames it needs.
    const struct { float start, end; int largest; } scenes[show_animation_count] = {
        {0, 19, 11},    {19, 33, 10},   {33, 55, 23},   {55, 73, 23},   {73, 89, 23},   {89, 104, 23},
        {104, 118, 23}, {118, 130, 21}, {130, 142, 23}, {142, 150, 7},  {150, 164, 4},  {164, 170, 1},
    };
    for (int a = 0; a < show_animation_count; ++a) {
        SCOPED_TRACE(show_animation_names[a]);
        EXPECT_EQ(show_scene_start(a), scenes[a].start);
        EXPECT_EQ(show_scene_end(a), scenes[a].end);
        EXPECT_EQ(show_largest_scheduled_frame(a), scenes[a].largest);
    }
    EXPECT_EQ(show_animation_folder(6), "baba56");
}
