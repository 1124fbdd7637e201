// test_pcx.cpp -- load_pcx: sizes, run-length rows, the two palettes, the diagnostic line,
// damaged pictures, and reading through with decoding later.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "image/pcx.h"
#include "package/package.h"

namespace {

struct Loaded {
    Bitmap* bmp = nullptr;
    std::string printed;
};

// Writes the entries as a package and opens it, captures what load_pcx prints, then removes the
// file; the caller frees the bitmap.
Loaded load(const FixtureEntries& entries, const char* name, Palette* palette)
{
    const std::string path = open_fixture_package(entries);
    Loaded r;
    testing::internal::CaptureStdout();
    r.bmp = load_pcx(name, palette);
    r.printed = testing::internal::GetCapturedStdout();
    std::remove(path.c_str());
    return r;
}

// A palette whose every byte, the fourth included, differs from what any picture here stores.
Palette marked_palette()
{
    Palette p;
    // Entry k is (k ^ 0x55, k ^ 0xAA, 255 - k) with a fourth byte of 0xA0 to 0xAF, so a write to
    // any byte, or a copy of the wrong entry, shows.
    for (int k = 0; k < 256; ++k)
        p.colors[k] = {std::uint8_t(k ^ 0x55), std::uint8_t(k ^ 0xAA), std::uint8_t(255 - k),
                       std::uint8_t(0xA0 + k % 16)};
    return p;
}

Bytes palette_bytes()
{
    Bytes b;
    // Colour k is (k, 3k + 1, 7k + 2) cut to 8 bits, 768 bytes in all; for k = 100 that is (100,
    // 45, 190).
    for (int k = 0; k < 256; ++k) {
        b.push_back(std::uint8_t(k));
        b.push_back(std::uint8_t(3 * k + 1));
        b.push_back(std::uint8_t(7 * k + 2));
    }
    return b;
}

PcxSpec spec_of(int w, int h, int bytes_per_line = -1)
{
    PcxSpec s;
    // Only the far corners are set, to w - 1 and h - 1; the near corners keep PcxSpec's own
    // values.
    s.x_max = w - 1;
    s.y_max = h - 1;
    s.bytes_per_line = bytes_per_line;
    // 48 header bytes, 200 down to 153, make the 16 header colours.
    for (int i = 0; i < 48; ++i)
        s.header_palette[i] = std::uint8_t(200 - i);
    return s;
}

Bytes with(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::uint8_t> pixels_of(const Bitmap* b)
{
    // Reads the pixels as width * height contiguous bytes, row after row.
    return {b->pixels, b->pixels + b->width * b->height};
}

void expect_same_palette(const Palette& a, const Palette& b)
{
    // All four bytes of each entry are compared, the unused one included, so a loader that touches
    // it fails.
    for (int k = 0; k < 256; ++k) {
        SCOPED_TRACE(testing::Message() << "entry " << k);
        EXPECT_EQ(a.colors[k].red, b.colors[k].red);
        EXPECT_EQ(a.colors[k].green, b.colors[k].green);
        EXPECT_EQ(a.colors[k].blue, b.colors[k].blue);
        EXPECT_EQ(a.colors[k].unused, b.colors[k].unused);
    }
}

} // namespace

TEST(Pcx, SizeComesFromHeaderCornersAndIsPrinted)
{
    // Width is x1 - x0 + 1 and height y1 - y0 + 1: "shifted both" gives 19 - 10 + 1 = 10 by 5 - 3
    // + 1 = 3.
    const struct { const char* name; int x0, y0, x1, y1, w, h; } cases[] = {
        {"origin", 0, 0, 99, 49, 100, 50},
        {"shifted columns", 10, 0, 19, 0, 10, 1},
        {"shifted both", 10, 3, 19, 5, 10, 3},
        {"one pixel", 7, 7, 7, 7, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes pixels;
        for (int i = 0; i < c.w * c.h; ++i)
            pixels.push_back(std::uint8_t(i * 37 % 251));
        PcxSpec s;
        s.x_min = c.x0, s.y_min = c.y0, s.x_max = c.x1, s.y_max = c.y1;
        Palette pal = marked_palette();
        // The name is echoed exactly as passed, whatever letter case found the entry.
        Loaded r = load({{"pics/p.pcx", pcx_file(s, pcx_encode(c.w, c.h, pixels))}}, "Pics/P.pcx", &pal);
        ASSERT_NE(r.bmp, nullptr);
        EXPECT_EQ(r.bmp->width, c.w);
        EXPECT_EQ(r.bmp->height, c.h);
        EXPECT_EQ(pixels_of(r.bmp), pixels);
        // One line: the name as passed, then width and height in parentheses.
        EXPECT_EQ(r.printed, "Pics/P.pcx(" + std::to_string(c.w) + "," + std::to_string(c.h) + ")\n");
        bitmap_free(r.bmp);
    }
}

TEST(Pcx, RowsDecodeRunsCutAtTheRowEnd)
{
    // Each row decodes bytes_per_line bytes, of which the first width become pixels. A byte of 192
    // or more repeats the next byte (its value minus 192) times, and a run stops at the row end.
    // For "run into the dropped columns": 194 9 gives 9 9; 195 8 gives 8 8 plus an 8 in column 4;
    // 1 lands in column 5. Both of those are dropped, leaving 9 9 8 8.
    const struct {
        const char* name;
        int w, h, bytes_per_line;
        Bytes data;
        Bytes pixels;
    } cases[] = {
        {"sixth byte of a row dropped", 5, 2, 6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {1, 2, 3, 4, 5, 7, 8, 9, 10, 11}},
        {"run longer than the row is cut", 5, 2, 6, {192 | 10, 7, 1, 2, 3, 4, 5, 6},
         {7, 7, 7, 7, 7, 1, 2, 3, 4, 5}},
        {"count 193 writes one, 192 writes none", 3, 1, 3, {193, 200, 192, 55, 4, 5}, {200, 4, 5}},
        {"run into the dropped columns", 4, 1, 6, {194, 9, 195, 8, 1}, {9, 9, 8, 8}},
        {"bytes per line below width", 5, 2, 3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 0, 0, 4, 5, 6, 0, 0}},
        {"value 12 in the data is a pixel", 3, 1, 3, {12, 193, 12, 7}, {12, 12, 7}},
        {"values of 192 and more come as runs", 3, 1, 3, {193, 192, 193, 255, 191}, {192, 255, 191}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Palette pal = marked_palette();
        // The data go into the file raw, already holding their count bytes.
        Loaded r = load({{"p.pcx", pcx_file(spec_of(c.w, c.h, c.bytes_per_line), c.data)}}, "p.pcx", &pal);
        ASSERT_NE(r.bmp, nullptr);
        EXPECT_EQ(pixels_of(r.bmp), c.pixels);
        bitmap_free(r.bmp);
    }
}

TEST(Pcx, PaletteFromHeaderThenFromMarker)
{
    const Bytes colors = palette_bytes();
    // 100 bytes hold 33 whole colours (99 bytes) and one byte of the 34th, which sets nothing.
    const Bytes cut(colors.begin(), colors.begin() + 100);   // 33 whole colours and a byte
    // from_marker: how many entries the 256-colour palette sets (0: no marker found).
    const struct { const char* name; Bytes after; int from_marker; } cases[] = {
        {"marker right after the data", with({12}, colors), 256},
        {"bytes before the marker skipped", with({1, 2, 200, 255, 0}, with({12}, colors)), 256},
        {"no marker", {1, 2, 3}, 0},
        {"nothing after the data", {}, 0},
        {"palette cut short", with({12}, cut), 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PcxSpec s = spec_of(3, 2);
        // The bytes in after follow the run-encoded rows directly, so the marker 12 must be found
        // past them.
        const Bytes file = with(pcx_file(s, pcx_encode(3, 2, {1, 2, 3, 4, 5, 6})), c.after);
        Palette pal = marked_palette();
        Palette expected = marked_palette();
        // Expected: the header's 16 colours, overwritten by the marker palette's first from_marker
        // colours; the fourth byte keeps its marked value either way.
        for (int k = 0; k < 16; ++k)
            expected.colors[k] = {s.header_palette[3 * k], s.header_palette[3 * k + 1],
                                  s.header_palette[3 * k + 2], expected.colors[k].unused};
        for (int k = 0; k < c.from_marker; ++k)
            expected.colors[k] = {colors[3 * k], colors[3 * k + 1], colors[3 * k + 2],
                                  expected.colors[k].unused};
        Loaded r = load({{"p.pcx", file}}, "p.pcx", &pal);
        ASSERT_NE(r.bmp, nullptr);
        EXPECT_EQ(pixels_of(r.bmp), Bytes({1, 2, 3, 4, 5, 6}));
        expect_same_palette(pal, expected);
        bitmap_free(r.bmp);
    }
}

TEST(Pcx, MarkerSearchRunsIntoTheNextEntry)
{
    const Bytes colors = palette_bytes();
    Palette pal = marked_palette();
    // a.pcx's stream reads on into b.bin, whose 40 and 41 come before the marker and its 256
    // colours.
    Loaded r = load({{"a.pcx", pcx_file(spec_of(2, 2), {5, 6, 7, 8})},
                     {"b.bin", with({40, 41}, with({12}, colors))}},
                    "a.pcx", &pal);
    ASSERT_NE(r.bmp, nullptr);
    EXPECT_EQ(pixels_of(r.bmp), Bytes({5, 6, 7, 8}));
    for (int k = 0; k < 256; ++k) {
        ASSERT_EQ(pal.colors[k].red, colors[3 * k]) << k;
        ASSERT_EQ(pal.colors[k].green, colors[3 * k + 1]) << k;
        ASSERT_EQ(pal.colors[k].blue, colors[3 * k + 2]) << k;
    }
    bitmap_free(r.bmp);
}

TEST(Pcx, OtherPlaneCountsGiveABlankPicture)
{
    const Bytes colors = palette_bytes();
    PcxSpec s = spec_of(6, 2);
    // With three planes the 36 bytes (6 x 2 x 3) leave every pixel 0. The colours after the data
    // are not applied; only the header's 16 are.
    s.planes = 3;
    Palette pal = marked_palette();
    Loaded r = load({{"p.pcx", pcx_file(s, Bytes(36, 9), &colors)}}, "p.pcx", &pal);
    ASSERT_NE(r.bmp, nullptr);
    EXPECT_EQ(pixels_of(r.bmp), Bytes(12, 0));
    EXPECT_EQ(r.printed, "p.pcx(6,2)\n");
    Palette expected = marked_palette();
    for (int k = 0; k < 16; ++k)
        expected.colors[k] = {s.header_palette[3 * k], s.header_palette[3 * k + 1],
                              s.header_palette[3 * k + 2], expected.colors[k].unused};
    expect_same_palette(pal, expected);
    bitmap_free(r.bmp);
}

TEST(Pcx, LargestSideIsAccepted)
{
    // 16384 columns is the widest side accepted; i / 100 makes runs of 100 equal bytes, wrapping
    // past 255.
    Bytes pixels(16384 * 2);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(i / 100);
    Palette pal = marked_palette();
    Loaded r = load({{"p.pcx", pcx_picture(16384, 2, pixels)}}, "p.pcx", &pal);
    ASSERT_NE(r.bmp, nullptr);
    EXPECT_EQ(pixels_of(r.bmp), pixels);
    EXPECT_EQ(r.printed, "p.pcx(16384,2)\n");
    bitmap_free(r.bmp);
}

// Every rejected picture: null, nothing printed, the palette as it was. Each picture is the
// package's last entry, so its stream ends where its bytes end.
TEST(Pcx, RejectedPicturesLeaveNoTrace)
{
    const Bytes colors = palette_bytes();
    // A one-pixel spec with chosen corners and 2 bytes per line, for the size checks.
    const auto sized = [](int x0, int y0, int x1, int y1) {
        PcxSpec s = spec_of(1, 1);
        s.x_min = x0, s.y_min = y0, s.x_max = x1, s.y_max = y1;
        s.bytes_per_line = 2;
        return s;
    };
    PcxSpec four_bits = spec_of(4, 2);
    four_bits.bits = 4;
    const Bytes small = pcx_picture(2, 2, {1, 2, 3, 4});
    // 16384 x 16384 is within the side limit, but its four bytes decode to only 126 pixels, so the
    // stream ends long before the rows are filled.
    PcxSpec huge = sized(0, 0, 16383, 16383);
    huge.bytes_per_line = 16384;
    const Bytes whole = pcx_encode(4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // The widths are 3 - 5 + 1 = -1, 16384 + 1 = 16385 and 65535 + 1 = 65536, all refused. "header
    // cut short" keeps 60 bytes, fewer than the 128-byte PCX header. "absent entry" asks for a
    // name that is not stored.
    const struct { const char* name; const char* asked; Bytes file; } cases[] = {
        {"absent entry", "q.pcx", pcx_picture(2, 2, {1, 2, 3, 4})},
        {"4 bits per pixel", "p.pcx", pcx_file(four_bits, Bytes(8, 1), &colors)},
        {"x max below x min", "p.pcx", pcx_file(sized(5, 0, 3, 0), Bytes(8, 1), &colors)},
        {"y max below y min", "p.pcx", pcx_file(sized(0, 9, 0, 2), Bytes(8, 1), &colors)},
        {"wider than the largest side", "p.pcx", pcx_file(sized(0, 0, 16384, 0), Bytes(8, 1))},
        {"taller than the largest side", "p.pcx", pcx_file(sized(0, 0, 0, 16384), Bytes(8, 1))},
        {"corners giving 65536", "p.pcx", pcx_file(sized(0, 0, 65535, 0), Bytes(8, 1))},
        {"stream ends inside the rows", "p.pcx",
         pcx_file(spec_of(4, 3), Bytes(whole.begin(), whole.end() - 3))},
        {"stream ends after a count byte", "p.pcx", pcx_file(spec_of(4, 1), {195})},
        {"header cut short", "p.pcx", Bytes(small.begin(), small.begin() + 60)},
        {"empty entry", "p.pcx", {}},
        {"huge picture in a few bytes", "p.pcx", pcx_file(huge, {255, 1, 255, 1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Palette pal = marked_palette();
        Loaded r = load({{"p.pcx", c.file}}, c.asked, &pal);
        EXPECT_EQ(r.bmp, nullptr);
        EXPECT_EQ(r.printed, "");
        expect_same_palette(pal, marked_palette());
        bitmap_free(r.bmp);
    }
}

// Reading a picture through and decoding it later gives what reading it at once gives: the same
// answer, line, palette and pixels (every one written, whatever the memory held before), for
// pictures whose rows are cut, padded or of other plane counts, and damaged ones. Decoding into
// a bitmap of another size, or once the data have gone, fails with every pixel 0.
TEST(Pcx, ReadingThroughThenDecodingEqualsReading)
{
    const Bytes colors = palette_bytes();
    PcxSpec planes = spec_of(6, 2);
    planes.planes = 3;
    PcxSpec four_bit = spec_of(3, 2);
    four_bit.bits = 4;
    const Bytes cut(colors.begin(), colors.begin() + 100);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"runs cut at the row end", pcx_file(spec_of(5, 2, 6), {192 | 10, 7, 1, 2, 3, 4, 5, 6}, &colors)},
        {"bytes per line below width", pcx_file(spec_of(5, 2, 3), {1, 2, 3, 4, 5, 6})},
        {"three planes", pcx_file(planes, Bytes(36, 9), &colors)},
        {"palette cut short", pcx_file(spec_of(3, 1), {1, 2, 3}, &cut)},
        {"data cut short", pcx_file(spec_of(40, 3), Bytes(60, 1))},
        {"four bits", pcx_file(four_bit, Bytes(6, 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = open_fixture_package({{"p.pcx", c.file}});
        Palette read_palette = marked_palette(), through_palette = marked_palette();
        testing::internal::CaptureStdout();
        Bitmap* read = load_pcx("p.pcx", &read_palette);
        const std::string read_line = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        Bitmap* through = load_pcx_through("p.pcx", &through_palette);
        const std::string through_line = testing::internal::GetCapturedStdout();
        // Both loaders accept or both refuse, and they print the same line and leave the same
        // palette.
        ASSERT_EQ(through != nullptr, read != nullptr);
        EXPECT_EQ(through_line, read_line);
        expect_same_palette(through_palette, read_palette);
        if (read) {
            // 0xEE fills every pixel, so any pixel pcx_decode_into leaves unwritten shows.
            std::memset(through->pixels, 0xEE, std::size_t(through->width) * through->height);
            // A new stream at the start of the entry; pcx_decode_into reads the picture from it
            // into the existing bitmap.
            FILE* f = package_open_file("p.pcx");
            ASSERT_NE(f, nullptr);
            EXPECT_TRUE(pcx_decode_into(f, through));
            EXPECT_EQ(pixels_of(through), pixels_of(read));

            Bitmap* other = bitmap_create_unset(through->width + 1, through->height);
            // At end of file there is nothing to decode: the call fails and sets every pixel of
            // through to 0.
            ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
            EXPECT_FALSE(pcx_decode_into(f, through));
            EXPECT_EQ(pixels_of(through), Bytes(std::size_t(through->width) * through->height, 0));
            // The entry offset counts from the start of the package file, which package streams
            // read; from there the data are whole, so only the one-column width mismatch makes
            // this call fail.
            ASSERT_EQ(std::fseek(f, package_entry_offset("p.pcx"), SEEK_SET), 0);
            EXPECT_FALSE(pcx_decode_into(f, other)) << "a picture of another size";
            std::fclose(f);
            bitmap_free(other);
        }
        bitmap_free(read);
        bitmap_free(through);
        std::remove(path.c_str());
    }
}
