// test_fade.cpp -- faded palettes in both surfaces and the four timed fade windows.
#include <cmath>
#include <cstring>
#include <limits>

#include <SDL.h>
#include <gtest/gtest.h>

#include "driver/display.h"
#include "driver/fade.h"

namespace {

class Fade : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(open_display(0, display_width, display_height), 1);
        for (int k = 0; k < 256; ++k)
            anim.palette.colors[k] = {std::uint8_t(k), std::uint8_t(255 - k),
                                      std::uint8_t((k * 37) & 255), std::uint8_t(k ^ 0x5A)};
        anim.palette.colors[7] = {255, 128, 1, 42};
        saved = anim.palette;
        mark();
    }
    void TearDown() override { SDL_Quit(); }

    // Fills both surface palettes with a colour no fade produces, to see whether a call loaded.
    void mark()
    {
        SDL_Color c[256];
        for (auto& e : c) e = {1, 2, 3, 0};
        SDL_SetColors(display_screen_surface(), c, 0, 256);
        SDL_SetColors(display_back_surface(), c, 0, 256);
    }
    bool loaded() const
    {
        const SDL_Color& c = display_back_surface()->format->palette->colors[255];
        return !(c.r == 1 && c.g == 2 && c.b == 3);
    }
    // Both surfaces hold the palette scaled by factor (truncated).
    void expect_factor(double factor) const
    {
        for (SDL_Surface* s : {display_screen_surface(), display_back_surface()}) {
            const SDL_Color* c = s->format->palette->colors;
            for (int k = 0; k < 256; ++k) {
                const PaletteEntry& p = anim.palette.colors[k];
                ASSERT_EQ(c[k].r, int(p.red * factor)) << k;
                ASSERT_EQ(c[k].g, int(p.green * factor)) << k;
                ASSERT_EQ(c[k].b, int(p.blue * factor)) << k;
            }
        }
    }

    Animation anim{};
    Palette saved{};
};

}  // namespace

TEST_F(Fade, FactorIsClampedAndComponentsTruncated)
{
    const struct { float factor; double expect; } cases[] = {
        {-0.5f, 0.0}, {0.0f, 0.0}, {0.5f, 0.5}, {1.0f, 1.0}, {1.7f, 1.0},
        {std::numeric_limits<float>::quiet_NaN(), 0.0}, {0.3f, double(0.3f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor);
        set_faded_palette(c.factor, &anim);
        expect_factor(c.expect);
    }
    set_faded_palette(0.5f, &anim);
    const SDL_Color& c = display_screen_surface()->format->palette->colors[7];
    EXPECT_EQ(c.r, 127);
    EXPECT_EQ(c.g, 64);
    EXPECT_EQ(c.b, 0);
}

TEST_F(Fade, WindowsLoadOnlyInsideTheirStrictBounds)
{
    const struct { float t; int index; bool loads; double factor; } cases[] = {
        {0.0f, 0, true, 0.0},       {1.0f, 0, true, 0.5},     {2.0f, 0, false, 0},
        {1.0f, 1, false, 0},        {162.0f, 10, false, 0},   {163.0f, 10, true, 0.5},
        {163.5f, 10, true, 0.25},   {163.5f, 9, false, 0},    {164.0f, 11, true, 0.0},
        {164.5f, 11, true, 0.5},    {165.0f, 11, false, 0},   {167.0f, 11, false, 0},
        {169.0f, 11, false, 0},     {169.5f, 11, true, 0.5},  {169.95f, 11, true, double(float(170.0 - double(169.95f)))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t << " index " << c.index);
        mark();
        apply_fades(c.t, c.index, &anim);
        EXPECT_EQ(loaded(), c.loads);
        if (c.loads) expect_factor(c.factor);
    }
}

TEST_F(Fade, OwnPaletteIsNeverChanged)
{
    for (int i = 0; i < 50; ++i) {
        set_faded_palette(i / 49.0f, &anim);
        apply_fades(163.0f + i * 0.01f, 10, &anim);
    }
    EXPECT_EQ(std::memcmp(&anim.palette, &saved, sizeof saved), 0);
}
