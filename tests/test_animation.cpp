// test_animation.cpp -- the .ani loader: squares, per-frame values, tracks, palette, damaged files.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/animation.h"
#include "anim/render.h"
#include "anim_fixtures.h"
#include "fixtures.h"
#include "package/package.h"

namespace {

// Nonzero, position-dependent pixels, so a shifted or transposed copy shows.
Bytes pattern(int w, int h)
{
    // Values run from 1 to 250 and are never 0, so each pixel counts toward the nonzero box.
    Bytes p(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[y * w + x] = static_cast<std::uint8_t>(1 + (x * 7 + y * 13) % 250);
    return p;
}

// x grows by 10 per frame and y falls as 3·j², so tangents differ per axis. Hidden alternates 0,
// 1; base shifts all three.
AniObject object(const std::string& name, int frames, float base = 0)
{
    AniObject o;
    o.name = name;
    for (int j = 0; j < frames; ++j) {
        o.x.push_back(base + 10.0f * j);
        o.y.push_back(base - 3.0f * j * j);
        o.angle.push_back(base + 0.5f * j);
        o.hidden.push_back(static_cast<std::uint8_t>(j % 2));
    }
    return o;
}

}  // namespace

TEST(Animation, PictureIsCentredInItsSquareWithItsBox)
{
    // col and row are (side - w) / 2 and (side - h) / 2 rounded down. For 3x2 in a square of 4,
    // that gives column 0 and row 1; for 41x41 in 61, it gives 10 and 10.
    const struct { int w, h, side, col, row; } cases[] = {
        {40, 30, 60, 10, 15}, {30, 40, 60, 15, 10}, {3, 2, 4, 0, 1}, {1, 1, 1, 0, 0}, {41, 41, 61, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const Bytes pixels = pattern(c.w, c.h);
        // The picture is looked up as folder/name.pcx, from the .ani folder and the object's name.
        open_fixture_package({{"a.ani", ani_file("pic", 2, {object("obj", 2)})},
                              {"pic/obj.pcx", pcx_picture(c.w, c.h, pixels)}});
        AnimationPtr a = load_fixture_animation("a.ani");
        ASSERT_NE(a, nullptr);
        // The records fill objects from index 1; index 0 is an all-zero entry, as the next test
        // checks.
        const AnimObject& o = a->objects[1];
        ASSERT_EQ(o.outline.width, c.side);
        ASSERT_EQ(o.outline.height, c.side);
        EXPECT_EQ(o.outline.picture_x, c.col);
        EXPECT_EQ(o.outline.picture_y, c.row);
        ASSERT_EQ(o.picture->width, c.w);
        ASSERT_EQ(o.picture->height, c.h);
        // Pixels come through unchanged, in rows of the picture's width.
        EXPECT_EQ(Bytes(o.picture->pixels, o.picture->pixels + c.w * c.h), pixels);
        // Every pixel of the pattern is nonzero, so the box is the picture.
        EXPECT_EQ(o.outline.box.left, c.col);
        EXPECT_EQ(o.outline.box.top, c.row);
        EXPECT_EQ(o.outline.box.right, c.col + c.w);
        EXPECT_EQ(o.outline.box.bottom, c.row + c.h);
    }
}

TEST(Animation, KeepsRecordsPerFrameValuesAndTracks)
{
    constexpr int frames = 4;
    std::vector<AniObject> objects = {object("first", frames, 1), object("abcdefghi", frames, 100)};
    objects[0].aux0 = 0xFFFF;
    objects[0].aux1 = 7;
    open_fixture_package({{"show.ani", ani_file("folder8c", frames, objects)},
                          {"folder8c/first.pcx", pcx_picture(3, 2, pattern(3, 2))},
                          {"folder8c/abcdefghi.pcx", pcx_picture(2, 5, pattern(2, 5))}});
    // The entry is stored as "show.ani" but found under "SHOW.ANI".
    AnimationPtr a = load_fixture_animation("SHOW.ANI");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->frame_count, frames);
    // Two records give object_count 3, counting the zero entry at index 0.
    ASSERT_EQ(a->object_count, 3);

    const AnimObject zero{};
    EXPECT_EQ(std::memcmp(&a->objects[0], &zero, sizeof zero), 0);
    EXPECT_STREQ(a->objects[1].name, "first");
    // The nine-character name fills its field with no zero byte, yet reads as a terminated string.
    EXPECT_STREQ(a->objects[2].name, "abcdefghi");   // nine characters, no zero in the field
    EXPECT_EQ(a->objects[1].aux0, 0xFFFF);
    EXPECT_EQ(a->objects[1].aux1, 7);
    // The 2x5 picture of the second record turns in a square of side 7.
    EXPECT_EQ(a->objects[2].outline.width, 7);

    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        const AnimObject& o = a->objects[k];
        const AniObject& s = objects[k - 1];
        for (int j = 0; j < frames; ++j) {
            EXPECT_EQ(o.x[j], s.x[j]);
            EXPECT_EQ(o.y[j], s.y[j]);
            EXPECT_EQ(o.angle[j], s.angle[j]);
            EXPECT_EQ(o.hidden[j], s.hidden[j]);
        }
        // The per-frame arrays hold one slot past the last frame, and that slot is zero.
        EXPECT_EQ(o.x[frames], 0);
        EXPECT_EQ(o.y[frames], 0);
        EXPECT_EQ(o.angle[frames], 0);

        // One key per frame, at frame j, with no loop and no repeat.
        EXPECT_EQ(o.track.key_count, frames);
        EXPECT_EQ(o.track.loop, 0);
        EXPECT_EQ(o.track.repeat, 0);
        for (int j = 0; j < frames; ++j) {
            const TrackKey& key = o.track.keys[j];
            EXPECT_EQ(key.frame, static_cast<float>(j));
            EXPECT_EQ(key.value[0], s.x[j]);
            EXPECT_EQ(key.value[1], s.y[j]);
            EXPECT_EQ(key.value[2], s.angle[j]);
            // Tension, continuity, bias and both eases are zero, so the tangents come from the
            // neighbouring keys alone.
            EXPECT_EQ(key.tension + key.continuity + key.bias + key.ease_to + key.ease_from, 0);
        }
        // Tangents are set up: inner keys get half the difference of their neighbours.
        EXPECT_FLOAT_EQ(o.track.keys[1].out_tangent[0], (s.x[2] - s.x[0]) / 2);
        EXPECT_FLOAT_EQ(o.track.keys[2].in_tangent[1], (s.y[3] - s.y[1]) / 2);
    }
}

TEST(Animation, LastPictureHasTheLastWordOnThePalette)
{
    // The first palette is the constant (1, 2, 3); the last differs per index. The result thus
    // shows which picture wrote it.
    Bytes first(768, 0), last(768);
    for (int k = 0; k < 256; ++k) {
        first[3 * k] = 1;
        first[3 * k + 1] = 2;
        first[3 * k + 2] = 3;
        last[3 * k] = static_cast<std::uint8_t>(k);
        last[3 * k + 1] = static_cast<std::uint8_t>(k ^ 0x5A);
        last[3 * k + 2] = static_cast<std::uint8_t>(255 - k);
    }
    open_fixture_package({{"a.ani", ani_file("f", 1, {object("one", 1), object("two", 1)})},
                          {"f/one.pcx", pcx_picture(2, 3, pattern(2, 3), &first)},
                          {"f/two.pcx", pcx_picture(3, 2, pattern(3, 2), &last)}});
    AnimationPtr a = load_fixture_animation("a.ani");
    ASSERT_NE(a, nullptr);
    for (int k = 0; k < 256; ++k) {
        SCOPED_TRACE(k);
        // Pictures load in record order, and the second one's palette replaces the first's.
        EXPECT_EQ(a->palette.colors[k].red, last[3 * k]);
        EXPECT_EQ(a->palette.colors[k].green, last[3 * k + 1]);
        EXPECT_EQ(a->palette.colors[k].blue, last[3 * k + 2]);
    }
}

// Read through, then decoded through a stream with a buffer of its own, an animation has what
// it has loaded at once: pictures, outlines and palette, and the same lines printed.
TEST(Animation, ReadThroughThenDecodedEqualsLoaded)
{
    // Width 5 (x_max 4) but 3 bytes per line: a file whose lines are shorter than its width must
    // still decode the same both ways. The six data bytes are 3 per line times 2 lines.
    PcxSpec bpl_short;
    bpl_short.x_max = 4;
    bpl_short.y_max = 1;
    bpl_short.bytes_per_line = 3;
    open_fixture_package({{"a.ani", ani_file("f", 2, {object("one", 2), object("two", 2), object("three", 2)})},
                          {"f/one.pcx", pcx_picture(7, 5, pattern(7, 5))},
                          {"f/two.pcx", pcx_picture(60, 130, pattern(60, 130))},
                          {"f/three.pcx", pcx_file(bpl_short, Bytes{1, 2, 3, 4, 5, 6})}});
    // Loading prints lines to stdout. Both paths are captured so their output can be compared.
    testing::internal::CaptureStdout();
    AnimationPtr loaded = load_fixture_animation("a.ani");
    const std::string loaded_lines = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    AnimationPtr through(load_animation_through("a.ani"));
    const std::string through_lines = testing::internal::GetCapturedStdout();
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(through, nullptr);
    EXPECT_EQ(through_lines, loaded_lines);
    EXPECT_EQ(std::memcmp(&through->palette, &loaded->palette, sizeof(Palette)), 0);

    FILE* stream = std::fopen(package_path(), "rb");
    ASSERT_NE(stream, nullptr);
    static char buffer[4096];
    // setvbuf must precede any other use of the stream, and the buffer must stay valid until
    // fclose.
    ASSERT_EQ(std::setvbuf(stream, buffer, _IOFBF, sizeof buffer), 0);
    // The through animation has no pictures yet; they are decoded here from the package file
    // through this stream.
    EXPECT_TRUE(animation_decode_pictures(through.get(), stream, nullptr));
    std::fclose(stream);
    // Indices 1 to 3 are the three records; index 0 holds no picture.
    for (int k = 1; k < 4; ++k) {
        SCOPED_TRACE(k);
        const AnimObject &a = loaded->objects[k], &b = through->objects[k];
        const std::size_t size = std::size_t(a.picture->width) * a.picture->height;
        ASSERT_EQ(b.picture->width, a.picture->width);
        ASSERT_EQ(b.picture->height, a.picture->height);
        EXPECT_EQ(Bytes(b.picture->pixels, b.picture->pixels + size), Bytes(a.picture->pixels, a.picture->pixels + size));
        EXPECT_EQ(std::memcmp(&b.outline, &a.outline, sizeof(RotateOutline)), 0);
    }
}

TEST(Animation, NoObjectRecords)
{
    // object_count 1 says "no records"; 0 too. Bytes after the header are not read.
    for (int count : {0, 1}) {
        SCOPED_TRACE(count);
        // Nine zero bytes of folder, then frames 5 and the count, make the 13-byte header. The
        // trailing 0xAB is never read.
        Bytes ani(9, 0);
        ani[0] = 'f';
        put_u16(ani, 5);
        put_u16(ani, count);
        ani.push_back(0xAB);
        open_fixture_package({{"a.ani", ani}});
        AnimationPtr a = load_fixture_animation("a.ani");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->frame_count, 5);
        EXPECT_EQ(a->object_count, count);
        const Palette zero{};
        // Without pictures no palette is set, so it stays all zero.
        EXPECT_EQ(std::memcmp(&a->palette, &zero, sizeof zero), 0);
        if (count == 1) {
            const AnimObject none{};
            // With count 1, index 0 exists and is zero; with count 0 it is not checked.
            EXPECT_EQ(std::memcmp(&a->objects[0], &none, sizeof none), 0);
        }
    }
}

TEST(Animation, DamagedFilesGiveNull)
{
    const Bytes good = ani_file("f", 3, {object("one", 3), object("two", 3)});
    const Bytes one = pcx_picture(4, 3, pattern(4, 3));
    const Bytes two = pcx_picture(3, 4, pattern(3, 4));
    // with overwrites bytes at an offset, and cut drops n bytes from the end. Offset 9 is the
    // frame count and offset 11 the object count.
    auto with = [](Bytes b, std::size_t at, std::vector<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), b.begin() + at);
        return b;
    };
    auto cut = [](Bytes b, std::size_t n) {
        b.resize(b.size() - n);
        return b;
    };
    // A 4x3 picture at 4 bits per pixel, which the loader refuses.
    PcxSpec four_bit;
    four_bit.x_max = 3;
    four_bit.y_max = 2;
    four_bit.bits = 4;
    // A picture 10924 pixels wide and 1 high, too wide for the loader's squares.
    Bytes wide_pixels(10924, 1);
    PcxSpec wide_spec;
    // 40x3 needs 120 pixels, but only 70 bytes follow. Being the last entry, the read runs into
    // the end of the file.
    wide_spec.x_max = 39;
    wide_spec.y_max = 2;

    const struct {
        const char* name;
        FixtureEntries entries;
    } cases[] = {
        {"entry missing", {{"b.ani", good}, {"f/one.pcx", one}, {"f/two.pcx", two}}},
        {"empty entry", {{"a.ani", {}}, {"f/one.pcx", one}, {"f/two.pcx", two}}},
        {"header cut short", {{"a.ani", cut(good, good.size() - 12)}, {"f/one.pcx", one}}},
        {"last hidden byte missing", {{"a.ani", cut(good, 1)}, {"f/one.pcx", one}, {"f/two.pcx", two}}},
        {"more objects than records", {{"a.ani", with(good, 11, {4, 0})}, {"f/one.pcx", one}, {"f/two.pcx", two}}},
        {"largest object count", {{"a.ani", with(good, 11, {0xFF, 0xFF})}, {"f/one.pcx", one}, {"f/two.pcx", two}}},
        {"more frames than stored", {{"a.ani", with(good, 9, {4, 0})}, {"f/one.pcx", one}, {"f/two.pcx", two}}},
        {"largest frame count", {{"a.ani", with(good, 9, {0xFF, 0xFF})}, {"f/one.pcx", one}, {"f/two.pcx", two}}},
        {"folder without zero byte", {{"a.ani", with(good, 0, {'f', 'f', 'f', 'f', 'f', 'f', 'f', 'f', 'f'})},
                                      {"f/one.pcx", one}, {"f/two.pcx", two}, {"fffffffff/one.pcx", one}}},
        {"first picture missing", {{"a.ani", good}, {"f/two.pcx", two}}},
        {"second picture missing", {{"a.ani", good}, {"f/one.pcx", one}}},
        {"picture not decodable", {{"a.ani", good}, {"f/one.pcx", one}, {"f/two.pcx", pcx_file(four_bit, Bytes(12, 0))}}},
        {"picture too large for its squares", {{"a.ani", good}, {"f/one.pcx", one},
                                               {"f/two.pcx", pcx_picture(10924, 1, wide_pixels)}}},
        // The last entry of the package: its data end with the file.
        {"picture data cut short", {{"a.ani", good}, {"f/one.pcx", one},
                                    {"f/two.pcx", pcx_file(wide_spec, Bytes(70, 1))}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_fixture_package(c.entries);
        EXPECT_EQ(load_fixture_animation("a.ani"), nullptr);
        // Reading the pictures through finds the same fault.
        const std::string why = animation_error();
        EXPECT_EQ(AnimationPtr(load_animation_through("a.ani")), nullptr);
        EXPECT_EQ(animation_error(), why);
    }

    // The same package whole loads, so each case above fails for its own damage.
    open_fixture_package({{"a.ani", good}, {"f/one.pcx", one}, {"f/two.pcx", two}});
    EXPECT_NE(load_fixture_animation("a.ani"), nullptr);
}

// The largest picture that fits turns in a square of bitmap_max_side. Laid centred on the frame
// and turned a quarter, its one row stands as a column through the frame's middle, from top to
// bottom and nowhere else: the turn's positions hold across the whole square.
TEST(Animation, TheLargestPictureThatFitsLoadsAndTurns)
{
    const int side = animation_max_picture_side;
    AniObject o;
    o.name = "wide";
    // Subtracting half of bitmap_max_side centres the square on (400, 300) of the 800x600 frame.
    // An angle of 64 is the quarter turn named above.
    o.x = {400.0f - bitmap_max_side / 2};
    o.y = {300.0f - bitmap_max_side / 2};
    o.angle = {64.0f};
    o.hidden = {0};
    open_fixture_package({{"a.ani", ani_file("f", 1, {o})}, {"f/wide.pcx", pcx_picture(side, 1, Bytes(side, 9))}});
    AnimationPtr a = load_fixture_animation("a.ani");
    ASSERT_NE(a, nullptr) << animation_error();
    // The widest picture still turns in a square of exactly bitmap_max_side.
    ASSERT_EQ(a->objects[1].outline.width, bitmap_max_side);

    Bitmap* frame = bitmap_create(800, 600, nullptr);
    draw_animation(a.get(), frame, 0.0f);
    for (int y = 0; y < 600; ++y) {
        // Every row must hold drawn pixels, and only within columns 397 to 403. The turned row
        // thus forms one thin column through x 400, top to bottom.
        const PixelBox row = bitmap_nonzero_box(frame, PixelBox{0, y, 800, y + 1});
        ASSERT_LT(row.left, row.right) << "row " << y << " is empty";
        EXPECT_GE(row.left, 397) << "row " << y;
        EXPECT_LE(row.right, 403) << "row " << y;
    }
    bitmap_free(frame);
}
