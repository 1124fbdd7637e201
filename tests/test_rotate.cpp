// test_rotate.cpp -- rotate_bitmap: worked pictures at whole turns, and pixel equality with the
// plain per-pixel reference over many random angles, sizes and pictures.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "image/bitmap.h"
#include "image/rotate.h"
#include "rotate_reference.h"

namespace {

// A source whose pixel block sits between guard bytes of a nonzero value, so that a read past
// the picture shows up in the output instead of reading a lucky 0.
struct GuardedSource {
    static constexpr int guard = 64;
    std::vector<std::uint8_t> block;
    Bitmap* bmp;
    GuardedSource(int w, int h) : block(std::size_t(w) * h + 2 * guard, 0xEE)
    {
        bmp = bitmap_create(w, h, block.data() + guard);
    }
    ~GuardedSource() { std::free(bmp); }   // the record only: the block is borrowed
};

void fill_counting(Bitmap* b)
{
    for (int i = 0; i < b->width * b->height; ++i)
        b->pixels[i] = static_cast<std::uint8_t>(i + 1);
}

std::vector<std::uint8_t> pixels_of(const Bitmap* b)
{
    return {b->pixels, b->pixels + b->width * b->height};
}

} // namespace

TEST(Rotate, WorkedPictures)
{
    const struct {
        const char* name;
        int side;
        float angle;
        std::vector<std::uint8_t> rows;
    } cases[] = {
        {"angle 0 copies", 4, 0.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"angle -0 copies", 4, -0.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"full turn steps 65535", 4, 256.0f, {1, 1, 2, 3, 1, 1, 2, 3, 5, 5, 6, 7, 9, 9, 10, 11}},
        {"quarter turn clockwise", 4, 64.0f, {0, 13, 9, 5, 0, 13, 9, 5, 0, 14, 10, 6, 0, 15, 11, 7}},
        {"6x6 quarter turn back", 6, -64.0f,
         {0, 0, 0,  0,  0,  0,
          0, 6, 12, 18, 24, 0,
          0, 5, 11, 17, 23, 0,
          0, 4, 10, 16, 22, 0,
          0, 3, 9,  15, 21, 0,
          0, 0, 0,  0,  0,  0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedSource g(c.side, c.side);
        Bitmap* src = g.bmp;
        fill_counting(src);
        Bitmap* dst = bitmap_create(c.side, c.side, nullptr);
        std::fill(dst->pixels, dst->pixels + c.side * c.side, 99);
        rotate_bitmap(dst, src, c.angle);
        EXPECT_EQ(pixels_of(dst), c.rows);
        rotate_bitmap_reference(dst, src, c.angle);
        EXPECT_EQ(pixels_of(dst), c.rows) << "reference";
        bitmap_free(dst);
    }
}

TEST(Rotate, ZeroInsideThePictureLeavesAHole)
{
    GuardedSource g(4, 4);
    Bitmap* src = g.bmp;
    fill_counting(src);
    src->rows[1][2] = 0;                  // 7 in the counting square
    Bitmap* dst = bitmap_create(4, 4, nullptr);
    rotate_bitmap(dst, src, 64.0f);
    // In the quarter turn above, 7 lands at row 3, column 3.
    const std::vector<std::uint8_t> rows = {0, 13, 9, 5, 0, 13, 9, 5, 0, 14, 10, 6, 0, 15, 11, 0};
    EXPECT_EQ(pixels_of(dst), rows);
    bitmap_free(dst);
}

// The fast path must give exactly the reference's pixels: sprite squares with a centred picture
// (the show's shape), pictures touching the edges, holes, sources not square, destinations larger
// or smaller than the source, and a destination full of old pixels each time.
TEST(Rotate, MatchesReferenceOnRandomCases)
{
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> turn(-1024.0f, 1024.0f);
    const float special[] = {64.0f, 128.0f, 192.0f, 256.0f, -64.0f, 32.0f, 1e-30f, -1e-30f,
                             0.001f, 63.999f, 64.001f, 100000.5f, -77777.25f};
    for (int round = 0; round < 3000; ++round) {
        const int kind = round % 4;
        const int w = 1 + int(rng() % (kind == 3 ? 200 : 64));
        const int h = kind == 2 ? 1 + int(rng() % 64) : w;
        const int dw = kind == 1 ? 1 + int(rng() % 90) : w;
        const int dh = kind == 1 ? 1 + int(rng() % 90) : h;
        GuardedSource g(w, h);
        Bitmap* src = g.bmp;
        // A picture of about two thirds of the side, centred (or anywhere), with holes.
        const int pw = std::max(1, w * 2 / 3), ph = std::max(1, h * 2 / 3);
        const int px = rng() % 2 ? (w - pw) / 2 : int(rng() % (w - pw + 1));
        const int py = rng() % 2 ? (h - ph) / 2 : int(rng() % (h - ph + 1));
        const unsigned holes = rng() % 3;
        for (int y = py; y < py + ph; ++y)
            for (int x = px; x < px + pw; ++x)
                src->rows[y][x] = rng() % 8 < holes ? 0 : std::uint8_t(1 + rng() % 255);
        if (rng() % 8 == 0)
            std::fill(src->pixels, src->pixels + w * h, 0);
        const float angle = rng() % 6 == 0 ? special[rng() % std::size(special)] : turn(rng);

        Bitmap* fast = bitmap_create(dw, dh, nullptr);
        Bitmap* slow = bitmap_create(dw, dh, nullptr);
        for (int i = 0; i < dw * dh; ++i)
            fast->pixels[i] = std::uint8_t(rng());
        rotate_bitmap(fast, src, angle);
        rotate_bitmap_reference(slow, src, angle);
        ASSERT_EQ(pixels_of(fast), pixels_of(slow))
            << "round " << round << ": " << w << "x" << h << " into " << dw << "x" << dh
            << " at angle " << angle;
        // Again into the picture just drawn, as a caller that keeps one square redraws it.
        const float next = angle + turn(rng) / 64.0f;
        rotate_bitmap(fast, src, next);
        rotate_bitmap_reference(slow, src, next);
        ASSERT_EQ(pixels_of(fast), pixels_of(slow)) << "round " << round << " redraw at " << next;
        bitmap_free(fast);
        bitmap_free(slow);
    }
}

// At whole quarter turns the source positions land exactly on pixel edges, including the edge
// just past the last column or row, which must read as outside.
TEST(Rotate, MatchesReferenceOnPixelEdgesAtQuarterTurns)
{
    for (int side = 1; side <= 16; ++side)
        for (int quarter = -8; quarter <= 8; ++quarter)
            for (float nudge : {0.0f, 0.0001f, -0.0001f}) {
                const float angle = 64.0f * quarter + nudge;
                GuardedSource g(side, side);
                fill_counting(g.bmp);
                Bitmap* fast = bitmap_create(side, side, nullptr);
                Bitmap* slow = bitmap_create(side, side, nullptr);
                rotate_bitmap(fast, g.bmp, angle);
                rotate_bitmap_reference(slow, g.bmp, angle);
                EXPECT_EQ(pixels_of(fast), pixels_of(slow)) << "side " << side << " angle " << angle;
                bitmap_free(fast);
                bitmap_free(slow);
            }
}

// The outline's strips hold every nonzero pixel exactly once and nothing past the pictures'
// rows: pictures of every height around the strip height, with holes, empty rows and none.
TEST(Rotate, OutlineStripsHoldEveryPixelOnce)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        const int w = 1 + int(rng() % 120), h = 1 + int(rng() % (3 * rotate_max_strips * rotate_strip_rows / 2));
        Bitmap* b = bitmap_create(w, h, nullptr);
        const int fill = int(rng() % 4);
        for (int y = 0; y < h; ++y)
            if (rng() % 9 != 0)
                for (int x = 0; x < w; ++x)
                    if (int(rng() % 4) < fill)
                        b->rows[y][x] = std::uint8_t(1 + rng() % 255);
        const RotateOutline o = square_outline(b);
        ASSERT_LE(o.strip_count, rotate_max_strips);
        for (int s = 0; s + 1 < o.strip_count; ++s)
            ASSERT_LE(o.strips[s].bottom, o.strips[s + 1].top) << "round " << round;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int holders = 0;
                for (int s = 0; s < o.strip_count; ++s)
                    holders += x >= o.strips[s].left && x < o.strips[s].right && y >= o.strips[s].top && y < o.strips[s].bottom;
                if (b->rows[y][x] != 0) {
                    ASSERT_EQ(holders, 1) << "round " << round << " pixel " << x << "," << y;
                }
            }
        for (int s = 0; s < o.strip_count; ++s) {
            const PixelBox& strip = o.strips[s];
            const PixelBox tight = bitmap_nonzero_box(b, strip);
            ASSERT_EQ(std::vector<int>({strip.left, strip.top, strip.right, strip.bottom}),
                      std::vector<int>({tight.left, tight.top, tight.right, tight.bottom}))
                << "round " << round << ": strip " << s << " is not narrowed to its pixels";
        }
        bitmap_free(b);
    }
}
