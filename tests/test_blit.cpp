// test_blit.cpp -- clipping, rejection and the two copy modes of blit_bitmap.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "image/bitmap.h"
#include "image/blit.h"

namespace {

// Rows of all zeros, rows without zeros and rows mixing both, so that the transparent copy meets
// zero words, full words and mixed words.
std::uint8_t source_value(int x, int y)
{
    // Rows cycle on y % 3. Row 0 is all zeros, and row 1 holds 1 to 250, so it never has a zero.
    // Row 2 is zero where (x * 7 + y * 13) % 11 < 4: for x = 0, y = 2 that is 26 % 11 = 4, so the
    // pixel is 1 + 2 % 200 = 3.
    switch (y % 3) {
    case 0: return 0;
    case 1: return static_cast<std::uint8_t>(1 + (x * 5 + y) % 250);
    default: return (x * 7 + y * 13) % 11 < 4 ? 0 : static_cast<std::uint8_t>(1 + (x + y) % 200);
    }
}

// Fills each pixel from value(x, y). It does not check bitmap_create's result, so only sizes
// bitmap_create accepts may be passed here.
Bitmap* make(int w, int h, std::uint8_t (*value)(int, int))
{
    Bitmap* b = bitmap_create(w, h, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->rows[y][x] = value(x, y);
    return b;
}

// Destination values run from 200 to 249 and are never zero, so an opaque copy of a zero source
// pixel always shows up as a change.
std::uint8_t dest_value(int x, int y) { return static_cast<std::uint8_t>(200 + (x + 3 * y) % 50); }

// Takes width * height bytes straight from pixels, which relies on the rows lying width apart in
// one block.
std::vector<std::uint8_t> pixels_of(const Bitmap* b)
{
    return {b->pixels, b->pixels + b->width * b->height};
}

} // namespace

TEST(Blit, ClipsAgainstBothBitmapsAndRejectsStartsBeyondThem)
{
    // call: the arguments; then the result and the block that must have been copied (source
    // corner, destination corner, size); every other destination pixel must be unchanged.
    const struct {
        // Each row is one call, its expected result, and the block it must copy. A start that
        // lands exactly on an edge returns 1 and copies nothing. A start past the edge returns 0.
        // For example, dst_x -8 on an 8-wide source moves the source start to 8 (result 1), while
        // dst_x -9 moves it to 9 (result 0).
        const char* name;
        int sw, sh, dw, dh;
        int src_x, src_y, dst_x, dst_y, width, height, transparent;
        int result;
        // from_x/from_y is the source corner, to_x/to_y the destination corner, and copy_w/copy_h
        // the clipped size. For "dst_x -2 cuts the left", the copy starts at source column 2 and
        // destination column 0, with width 8 - 2 = 6.
        int from_x, from_y, to_x, to_y, copy_w, copy_h;
    } cases[] = {
        {"opaque 4x4 inside", 4, 4, 10, 10, 0, 0, 3, 3, 4, 4, 0, 1, 0, 0, 3, 3, 4, 4},
        {"transparent 4x4 inside", 4, 4, 10, 10, 0, 0, 3, 3, 4, 4, 1, 1, 0, 0, 3, 3, 4, 4},
        {"dst_x -2 cuts the left", 8, 4, 10, 6, 0, 0, -2, 0, 8, 4, 0, 1, 2, 0, 0, 0, 6, 4},
        {"dst_x 7 cuts the right", 8, 4, 10, 6, 0, 0, 7, 0, 8, 4, 0, 1, 0, 0, 7, 0, 3, 4},
        {"dst_x -9 moves src_x past the width", 8, 4, 10, 6, 0, 0, -9, 0, 8, 4, 0, 0, 0, 0, 0, 0, 0, 0},
        {"dst_x -8 leaves width 0", 8, 4, 10, 6, 0, 0, -8, 0, 8, 4, 0, 1, 0, 0, 0, 0, 0, 0},
        {"src_x -3 moves dst_x, keeps width", 10, 4, 10, 6, -3, 0, 0, 0, 5, 4, 0, 1, 0, 0, 3, 0, 5, 4},
        {"dst_x -5 then source edge cuts", 8, 4, 10, 6, 0, 0, -5, 0, 4, 4, 0, 1, 5, 0, 0, 0, 3, 4},
        {"src_x beyond source width", 8, 4, 10, 6, 9, 0, 0, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0},
        {"src_x equal to width", 8, 4, 10, 6, 8, 0, 0, 0, 4, 4, 0, 1, 0, 0, 0, 0, 0, 0},
        {"dst_y equal to height", 8, 4, 10, 6, 0, 0, 0, 6, 8, 4, 0, 1, 0, 0, 0, 0, 0, 0},
        {"dst_y beyond height", 8, 4, 10, 6, 0, 0, 0, 7, 8, 4, 0, 0, 0, 0, 0, 0, 0, 0},
        {"dst_y -2 cuts the top", 5, 4, 10, 6, 0, 0, 1, -2, 5, 4, 1, 1, 0, 2, 1, 0, 5, 2},
        {"src_y -1 moves dst_y, bottom cuts", 5, 4, 10, 6, 0, -1, 0, 3, 5, 4, 0, 1, 0, 0, 0, 4, 5, 2},
        {"src_x -5 pushes dst_x past the width", 8, 4, 10, 6, -5, 0, 8, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0},
        {"negative width copies nothing", 8, 4, 10, 6, 0, 0, 0, 0, -3, 4, 0, 1, 0, 0, 0, 0, 0, 0},
        {"wide transparent, odd sizes", 37, 7, 40, 8, 0, 0, 2, 1, 37, 7, 1, 1, 0, 0, 2, 1, 37, 7},
        {"sprite at the frame corner", 150, 150, 800, 600, 0, 0, 700, 550, 150, 150, 1, 1, 0, 0, 700, 550, 100, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap* src = make(c.sw, c.sh, source_value);
        Bitmap* dst = make(c.dw, c.dh, dest_value);
        // Expected is built from the untouched destination, with only the block overwritten. In
        // transparent mode a zero source pixel leaves the destination byte as it was.
        std::vector<std::uint8_t> expected = pixels_of(dst);
        for (int j = 0; j < c.copy_h; ++j)
            for (int i = 0; i < c.copy_w; ++i) {
                const std::uint8_t v = src->rows[c.from_y + j][c.from_x + i];
                if (!c.transparent || v != 0)
                    expected[(c.to_y + j) * c.dw + c.to_x + i] = v;
            }
        // The return value is checked on its own, since a rejected call and a zero-width call both
        // leave the destination unchanged.
        EXPECT_EQ(blit_bitmap(src, dst, c.src_x, c.src_y, c.dst_x, c.dst_y, c.width, c.height,
                              c.transparent),
                  c.result);
        // The whole destination is compared, so any write outside the clipped block also fails.
        EXPECT_EQ(pixels_of(dst), expected);
        bitmap_free(src);
        bitmap_free(dst);
    }
}

// Transparent mode on random pictures, sizes and places, against the byte-by-byte rule.
TEST(Blit, TransparentCopyMatchesByteRule)
{
    // The fixed seed makes every round repeat exactly, so the round number in a failure message is
    // enough to reproduce it.
    std::mt19937 rng(7);
    for (int round = 0; round < 500; ++round) {
        const int sw = 1 + int(rng() % 70), sh = 1 + int(rng() % 20);
        const int dw = 1 + int(rng() % 90), dh = 1 + int(rng() % 20);
        Bitmap* src = bitmap_create(sw, sh, nullptr);
        Bitmap* dst = bitmap_create(dw, dh, nullptr);
        // A pixel is zero when rng() % 4 < zero_share, so shares 0, 1, 2 and 3 give none, about a
        // quarter, half, and three quarters of zeros.
        const unsigned zero_share = rng() % 4;   // from no zeros to mostly zeros
        for (int i = 0; i < sw * sh; ++i)
            src->pixels[i] = rng() % 4 < zero_share ? 0 : std::uint8_t(1 + rng() % 255);
        for (int i = 0; i < dw * dh; ++i)
            dst->pixels[i] = std::uint8_t(rng());
        // dx runs from -40 to 59 and dy from -10 to 19, so the source often hangs over one or more
        // destination edges.
        const int dx = int(rng() % 100) - 40, dy = int(rng() % 30) - 10;
        std::vector<std::uint8_t> expected = pixels_of(dst);
        // Brute-force rule: each nonzero source pixel lands at (dx + x, dy + y) when that point
        // lies inside the destination.
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                if (dx + x >= 0 && dx + x < dw && dy + y >= 0 && dy + y < dh && src->rows[y][x])
                    expected[(dy + y) * dw + dx + x] = src->rows[y][x];
        // Only the pixels are checked here, not the return value.
        blit_bitmap(src, dst, 0, 0, dx, dy, sw, sh, 1);
        ASSERT_EQ(pixels_of(dst), expected) << "round " << round;
        bitmap_free(src);
        bitmap_free(dst);
    }
}
