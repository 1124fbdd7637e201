// test_demo.cpp -- the show's pass: rows, scene changes, palettes and drawing, on the memory
// display, which records what was presented.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "anim/render.h"
#include "display/display_memory.h"
#include "show/show.h"
#include "fixtures.h"

namespace {

// Each test opens the show from a fixture package and then its memory display. TearDown closes the
// show again.
class ShowPass : public testing::Test {
protected:
    void SetUp() override
    {
        // settings.package points into path, which lives until SetUp returns, so show_open runs
        // while that pointer is valid.
        const std::string path = open_fixture_package(show_entries());
        ShowSettings settings;
        settings.package = path.c_str();
        ShowError error;
        // A failed ASSERT in SetUp ends the test before its body runs.
        ASSERT_EQ(show_open(&show, settings, &error), 1) << error.message;
        ASSERT_EQ(show_open_display(&show, DisplaySettings{}, &error), 1) << error.message;
    }
    void TearDown() override { show_close(&show); }

    // The show's palette, and the display's, are animation a's palette scaled by factor.
    void expect_palette(int a, double factor)
    {
        // int() truncates, so with factor 0.5 a component of 255 must read 127, and factor 0 makes
        // every colour black.
        const Palette& p = show.animations[a]->palette;
        // Checks both the show's own palette and the one the memory display last received.
        for (const Palette* loaded : {static_cast<const Palette*>(&show.palette), &display_memory_record().palette})
            for (int k = 0; k < 256; ++k) {
                ASSERT_EQ(loaded->colors[k].red, int(p.colors[k].red * factor)) << k;
                ASSERT_EQ(loaded->colors[k].green, int(p.colors[k].green * factor)) << k;
                ASSERT_EQ(loaded->colors[k].blue, int(p.colors[k].blue * factor)) << k;
            }
    }

    // Counts the nonzero bytes of a full display-sized frame.
    static int nonzero(const std::uint8_t* px)
    {
        int n = 0;
        for (int i = 0; i < display_width * display_height; ++i) n += px[i] != 0;
        return n;
    }

    ShowState show;
};

}  // namespace

TEST_F(ShowPass, FirstPassIsASceneChangeThatEndsBlackUnderTheFadeIn)
{
    show_pass(&show, 0.0f);
    EXPECT_EQ(show.drawn, show.animations[0]);
    EXPECT_EQ(show.row, 0);
    const DisplayMemoryRecord& shown = display_memory_record();
    ASSERT_EQ(shown.presents, 1) << "the cleared frame was not presented";
    EXPECT_EQ(nonzero(shown.presented), 0) << "the presented frame was not cleared";
    EXPECT_GT(nonzero(show.frame->pixels), 0) << "nothing drawn";
    // Right after the first pass the palette is fully dark. One second later it is at half
    // strength.
    expect_palette(0, 0.0);
    show_pass(&show, 1.0f);
    expect_palette(0, 0.5);
}

TEST_F(ShowPass, SceneChangesFollowTheAnimationNotTheRow)
{
    // A factor of -1 skips the palette check. Row 22 to 23 changes the animation (10 to 11), while
    // row 23 to 24 does not, so change must follow the animation.
    const struct { float t; int row; int animation; bool change; double factor; } steps[] = {
        {0.0f, 0, 0, true, 0.0},   {11.0f, 1, 0, false, -1}, {19.0f, 2, 1, true, 1.0},
        {21.0f, 3, 1, false, -1},  {150.0f, 21, 10, true, 1.0}, {163.0f, 22, 10, false, 0.5},
        {164.0f, 23, 11, true, 0.0}, {164.5f, 23, 11, false, 0.5}, {167.0f, 24, 11, false, -1},
        {169.5f, 24, 11, false, 0.5},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "t=" << s.t);
        const Animation* before = show.drawn;
        const Palette old = show.palette;
        const int presents = display_memory_record().presents;
        show_pass(&show, s.t);
        EXPECT_EQ(show.row, s.row);
        EXPECT_EQ(show.drawn, show.animations[s.animation]);
        // A scene change is seen as the drawn animation pointer changing.
        EXPECT_EQ(before != show.drawn, s.change);
        // Exactly one present goes out per scene change, and none on other passes.
        EXPECT_EQ(display_memory_record().presents - presents, s.change ? 1 : 0);
        if (s.change) {
            EXPECT_EQ(nonzero(display_memory_record().presented), 0);
            // The cleared frame goes out in the colours of before, the new ones are loaded after it.
            EXPECT_EQ(std::memcmp(&display_memory_record().presented_palette, &old, sizeof old), 0);
        }
        if (s.factor >= 0) expect_palette(s.animation, s.factor);
    }
}

TEST_F(ShowPass, TimeWithoutARowKeepsThePreviousRow)
{
    // t = 168 falls in row 24. At 170.5 no row starts, and the row stays at 24.
    show_pass(&show, 168.0f);
    ASSERT_EQ(show.row, 24);
    show_pass(&show, 170.5f);
    EXPECT_EQ(show.row, 24);
    EXPECT_EQ(show.drawn, show.animations[11]);
}

TEST_F(ShowPass, DrawsTheScheduledFrameOverAClearedFrame)
{
    // At t = 5.5 row 0 runs from frame 0 toward 11 over 11 s: frame 5.5 of animation 0. At
    // t = 12, row 1 runs from 11 toward the frame count over 8 s.
    Bitmap* expected = bitmap_create(display_width, display_height, nullptr);
    const struct { float t; int animation; float frame; } cases[] = {
        {5.5f, 0, 5.5f},
        {12.0f, 0, 11.0f + (show_frames - 11.0f) / 8.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t);
        show_pass(&show, c.t);
        // The expected frame is cleared and then drawn, matching the show's own steps, and
        // compared byte for byte.
        std::memset(expected->pixels, 0, std::size_t(display_width) * display_height);
        draw_animation(show.animations[c.animation], expected, c.frame);
        EXPECT_GT(nonzero(show.frame->pixels), 0);
        EXPECT_EQ(std::memcmp(show.frame->pixels, expected->pixels, expected->width * expected->height), 0);
    }
    bitmap_free(expected);
}

TEST(ShowLoad, ReportsTheFileAndTheProblem)
{
    ShowState show;
    ShowError error;
    EXPECT_EQ(show_load(&show, "/nonexistent/kvl.dat", &error), 0);
    EXPECT_EQ(error.message, "Can't open /nonexistent/kvl.dat!");
    EXPECT_EQ(error.reason, show_package_missing);

    FixtureEntries entries = show_entries();
    // Removing the entry builds a package that lacks this animation.
    std::erase_if(entries, [](const Entry& e) { return e.name == "baba4.ani"; });
    open_fixture_package(entries);
    EXPECT_EQ(show_load(&show, package_path(), &error), 0);
    EXPECT_EQ(error.message, "Can't load baba4.ani (not in the package)!");
    EXPECT_EQ(error.reason, show_animation_unloadable);
}
