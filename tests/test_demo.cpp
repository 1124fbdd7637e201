// test_demo.cpp -- the show's pass: rows, scene changes, palettes and drawing, headless.
#include <cmath>
#include <cstring>

#include <SDL.h>
#include <gtest/gtest.h>

#include "anim/render.h"
#include "driver/demo.h"
#include "driver/display.h"
#include "driver/schedule.h"
#include "fixtures.h"

namespace {

class ShowPass : public testing::Test {
protected:
    void SetUp() override
    {
        open_fixture_package(show_entries());
        std::string error;
        ASSERT_EQ(show_load(&show, package_path(), &error), 1) << error;
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(open_display(0, display_width, display_height), 1);
        ASSERT_EQ(show_attach_frame(&show, &error), 1) << error;
    }
    void TearDown() override { SDL_Quit(); }

    static const SDL_Color* loaded(SDL_Surface* s) { return s->format->palette->colors; }

    // Both surfaces hold animation a's palette scaled by factor.
    void expect_palette(int a, double factor)
    {
        const Palette& p = show.animations[a]->palette;
        for (SDL_Surface* s : {display_screen_surface(), display_back_surface()})
            for (int k = 0; k < 256; ++k) {
                ASSERT_EQ(loaded(s)[k].r, int(p.colors[k].red * factor)) << k;
                ASSERT_EQ(loaded(s)[k].g, int(p.colors[k].green * factor)) << k;
                ASSERT_EQ(loaded(s)[k].b, int(p.colors[k].blue * factor)) << k;
            }
    }

    static int nonzero(SDL_Surface* s)
    {
        int n = 0;
        const auto* px = static_cast<const Uint8*>(s->pixels);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) n += px[y * s->pitch + x] != 0;
        return n;
    }

    ShowState show;
};

}  // namespace

TEST_F(ShowPass, FirstPassIsASceneChangeThatEndsBlackUnderTheFadeIn)
{
    std::memset(display_screen_surface()->pixels, 7, 800 * 600);
    show_pass(&show, 0.0f);
    EXPECT_EQ(show.drawn, show.animations[0]);
    EXPECT_EQ(show.row, 0);
    EXPECT_EQ(nonzero(display_screen_surface()), 0) << "the cleared frame was not presented";
    EXPECT_GT(nonzero(display_back_surface()), 0) << "nothing drawn";
    expect_palette(0, 0.0);
    show_pass(&show, 1.0f);
    expect_palette(0, 0.5);
}

TEST_F(ShowPass, SceneChangesFollowTheAnimationNotTheRow)
{
    const struct { float t; int row; int animation; bool change; double factor; } steps[] = {
        {0.0f, 0, 0, true, 0.0},   {11.0f, 1, 0, false, -1}, {19.0f, 2, 1, true, 1.0},
        {21.0f, 3, 1, false, -1},  {150.0f, 21, 10, true, 1.0}, {163.0f, 22, 10, false, 0.5},
        {164.0f, 23, 11, true, 0.0}, {164.5f, 23, 11, false, 0.5}, {167.0f, 24, 11, false, -1},
        {169.5f, 24, 11, false, 0.5},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "t=" << s.t);
        std::memset(display_screen_surface()->pixels, 7, 800 * 600);
        const Animation* before = show.drawn;
        show_pass(&show, s.t);
        EXPECT_EQ(show.row, s.row);
        EXPECT_EQ(show.drawn, show.animations[s.animation]);
        EXPECT_EQ(before != show.drawn, s.change);
        EXPECT_EQ(nonzero(display_screen_surface()) == 0, s.change);
        if (s.factor >= 0) expect_palette(s.animation, s.factor);
    }
}

TEST_F(ShowPass, TimeWithoutARowKeepsThePreviousRow)
{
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
        std::memset(expected->pixels, 0, std::size_t(display_width) * display_height);
        draw_animation(show.animations[c.animation], expected, c.frame);
        EXPECT_GT(nonzero(display_back_surface()), 0);
        EXPECT_EQ(std::memcmp(display_back_surface()->pixels, expected->pixels, expected->width * expected->height), 0);
    }
    bitmap_free(expected);
}

TEST(ShowLoad, ReportsTheFileAndTheProblem)
{
    ShowState show;
    std::string error;
    EXPECT_EQ(show_load(&show, "/nonexistent/kvl.dat", &error), 0);
    EXPECT_EQ(error, "Can't open /nonexistent/kvl.dat!");

    FixtureEntries entries = show_entries();
    std::erase_if(entries, [](const Entry& e) { return e.name == "baba4.ani"; });
    open_fixture_package(entries);
    EXPECT_EQ(show_load(&show, package_path(), &error), 0);
    EXPECT_EQ(error, "Can't load baba4.ani (not in the package)!");
}
