// test_fade.cpp -- faded palettes, in the show's palette and on the display, and the four timed
// fade windows.
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "display/display_memory.h"
#include "show/fade.h"
#include "show/running_order.h"

namespace {

// Fixture that opens the display over a frame the display's size and gives the animation a palette
// whose red, green and blue differ per entry, with entry 7 set apart for a truncation check. It
// copies that palette to saved and marks both loaded palettes before each test.
class Fade : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(display_init(), 1);
        frame = bitmap_create(display_width, display_height, nullptr);
        ASSERT_EQ(open_display(DisplaySettings{}, frame), 1);
        for (int k = 0; k < 256; ++k)
            anim.palette.colors[k] = {std::uint8_t(k), std::uint8_t(255 - k),
                                      std::uint8_t((k * 37) & 255), std::uint8_t(k ^ 0x5A)};
        // At factor 0.5 this entry becomes 127, 64, 0: 255 × 0.5 = 127.5, 128 × 0.5 = 64 and 1 ×
        // 0.5 = 0.5, each truncated.
        anim.palette.colors[7] = {255, 128, 1, 42};
        saved = anim.palette;
        mark();
    }
    void TearDown() override
    {
        close_display();
        bitmap_free(frame);
    }

    // Fills the show's palette and the display's with a colour no fade produces, to see whether a
    // call loaded.
    void mark()
    {
        // Entry 255 of the animation's palette has green 0, so no factor scales it to the mark's
        // green of 2.
        for (auto& e : shown.colors) e = {1, 2, 3, 0};
        display_set_palette(shown);
    }
    bool loaded() const
    {
        // Only entry 255 is read; any load that writes the whole palette changes it.
        const PaletteEntry& c = display_memory_record().palette.colors[255];
        return !(c.red == 1 && c.green == 2 && c.blue == 3);
    }
    // The show's palette and the display's hold the animation's scaled by factor (truncated).
    void expect_factor(double factor) const
    {
        for (const Palette* loaded : {&shown, &display_memory_record().palette})
            for (int k = 0; k < 256; ++k) {
                const PaletteEntry& p = anim.palette.colors[k];
                ASSERT_EQ(loaded->colors[k].red, int(p.red * factor)) << k;
                ASSERT_EQ(loaded->colors[k].green, int(p.green * factor)) << k;
                ASSERT_EQ(loaded->colors[k].blue, int(p.blue * factor)) << k;
            }
    }

    Bitmap* frame = nullptr;
    Animation anim{};
    Palette saved{};
    Palette shown{};
};

}  // namespace

TEST_F(Fade, FactorIsClampedAndComponentsTruncated)
{
    // A NaN factor is expected to act as 0. The 0.3f case is checked against the float's own value
    // widened to double, not against 0.3.
    const struct { float factor; double expect; } cases[] = {
        {-0.5f, 0.0}, {0.0f, 0.0}, {0.5f, 0.5}, {1.0f, 1.0}, {1.7f, 1.0},
        {std::numeric_limits<float>::quiet_NaN(), 0.0}, {0.3f, double(0.3f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor);
        set_faded_palette(c.factor, &anim, &shown);
        expect_factor(c.expect);
    }
    // After the loop, one more load at 0.5 checks entry 7 on the display itself.
    set_faded_palette(0.5f, &anim, &shown);
    const PaletteEntry& c = display_memory_record().palette.colors[7];
    EXPECT_EQ(c.red, 127);
    EXPECT_EQ(c.green, 64);
    EXPECT_EQ(c.blue, 0);
}

TEST_F(Fade, WindowsLoadOnlyInsideTheirStrictBounds)
{
    // The built-in show's windows; its animations are listed in the tables' order.
    const std::vector<FadeWindow> fades = running_order_builtin().fades;
    // Times on a window's edge (2 s for index 0, 162 s for index 10, 165 s and 169 s for index 11)
    // load nothing. So does a time inside a window paired with another index (163.5 s with index
    // 9).
    const struct { float t; int index; bool loads; double factor; } cases[] = {
        {0.0f, 0, true, 0.0},       {1.0f, 0, true, 0.5},     {2.0f, 0, false, 0},
        {1.0f, 1, false, 0},        {162.0f, 10, false, 0},   {163.0f, 10, true, 0.5},
        {163.5f, 10, true, 0.25},   {163.5f, 9, false, 0},    {164.0f, 11, true, 0.0},
        {164.5f, 11, true, 0.5},    {165.0f, 11, false, 0},   {167.0f, 11, false, 0},
        {169.0f, 11, false, 0},     {169.5f, 11, true, 0.5},  {169.95f, 11, true, double(float(170.0 - double(169.95f)))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t << " index " << c.index);
        // Marking before each case keeps an earlier case's load from passing for this one.
        mark();
        apply_fades(fades, c.t, c.index, &anim, &shown);
        EXPECT_EQ(loaded(), c.loads);
        if (c.loads) expect_factor(c.factor);
    }
}

TEST_F(Fade, OwnPaletteIsNeverChanged)
{
    for (int i = 0; i < 50; ++i) {
        set_faded_palette(i / 49.0f, &anim, &shown);
        apply_fades(running_order_builtin().fades, 163.0f + i * 0.01f, 10, &anim, &shown);
    }
    // The whole palette is compared byte for byte, including the fourth component that
    // expect_factor never reads.
    EXPECT_EQ(std::memcmp(&anim.palette, &saved, sizeof saved), 0);
}
