// test_bitmap.cpp -- creation, row table, borrowed pixels and release of indexed bitmaps; the box
// of a bitmap's nonzero pixels.
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "image/bitmap.h"

TEST(Bitmap, OwnPixelsAreZeroAndRowsAreWidthApart)
{
    const struct { int w, h; } cases[] = {{3, 2}, {1, 1}, {5, 1}, {1, 7}, {800, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Bitmap* b = bitmap_create(c.w, c.h, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->width, c.w);
        EXPECT_EQ(b->height, c.h);
        EXPECT_EQ(b->rows[0], b->pixels);
        for (int r = 0; r < c.h; ++r)
            ASSERT_EQ(b->rows[r], b->pixels + r * c.w);
        for (int i = 0; i < c.w * c.h; ++i)
            ASSERT_EQ(b->pixels[i], 0);
        b->rows[c.h - 1][c.w - 1] = 9;   // the last pixel is inside the block
        EXPECT_EQ(b->pixels[c.w * c.h - 1], 9);
        bitmap_free(b);
    }
}

TEST(Bitmap, BorrowedBlockIsUsedAndCleared)
{
    std::vector<std::uint8_t> block(800 * 600, 0xAB);
    Bitmap* b = bitmap_create(800, 600, block.data());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pixels, block.data());
    EXPECT_EQ(b->rows[599], block.data() + 599 * 800);
    for (std::uint8_t v : block)
        ASSERT_EQ(v, 0);
    std::free(b);   // the record only: the block is the caller's
}

TEST(Bitmap, RefusesSizesNoPictureHas)
{
    const struct { int w, h; } cases[] = {
        {0, 5}, {5, 0}, {-1, 5}, {5, -3}, {bitmap_max_side + 1, 1}, {1, bitmap_max_side + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(bitmap_create(c.w, c.h, nullptr), nullptr);
    }
    bitmap_free(nullptr);
}

// The box against a search of every pixel of a window (the whole bitmap, or a part of it): widths
// on both sides of the 8-, 16- and 64-byte steps of the search, a few scattered pixels (one
// alone, in a corner, at the far right), none at all.
TEST(Bitmap, NonzeroBoxHoldsExactlyTheNonzeroPixelsOfTheWindow)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 600; ++round) {
        const int w = 1 + int(rng() % 150), h = 1 + int(rng() % 40);
        Bitmap* b = bitmap_create(w, h, nullptr);
        const int dots = round % 10 == 0 ? 0 : 1 + int(rng() % 4);
        for (int k = 0; k < dots; ++k)
            b->rows[rng() % h][rng() % w] = std::uint8_t(1 + rng() % 255);
        if (round % 7 == 1)
            b->rows[h - 1][w - 1] = 3;
        PixelBox window{0, 0, w, h};
        if (round % 2 == 1) {
            window.left = int(rng() % w);
            window.top = int(rng() % h);
            window.right = window.left + 1 + int(rng() % (w - window.left));
            window.bottom = window.top + 1 + int(rng() % (h - window.top));
        }
        PixelBox want{w, h, 0, 0};
        for (int y = window.top; y < window.bottom; ++y)
            for (int x = window.left; x < window.right; ++x)
                if (b->rows[y][x] != 0)
                    want = {std::min(want.left, x), std::min(want.top, y), std::max(want.right, x + 1),
                            std::max(want.bottom, y + 1)};
        if (want.right == 0)
            want = {0, 0, 0, 0};
        const PixelBox got = bitmap_nonzero_box(b, window);
        ASSERT_EQ(std::vector<int>({got.left, got.top, got.right, got.bottom}),
                  std::vector<int>({want.left, want.top, want.right, want.bottom}))
            << "round " << round << ", " << w << "x" << h << " window " << window.left << "," << window.top << " to "
            << window.right << "," << window.bottom;
        bitmap_free(b);
    }
}
