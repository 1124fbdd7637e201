// test_picture_convert.cpp -- pictures between PNG and PCX: what the show's decoder reads back,
// exact round trips, refusals, and the one palette the pictures of a folder share.
#include <png.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fixtures.h"
#include "image/pcx.h"
#include "picture_convert.h"
#include "png_read.h"

namespace {

using ByteVector = std::vector<std::uint8_t>;

// A PNG through libpng's simple writer: RGB or RGBA samples, or indices with a colour map of
// red, green, blue (and alpha with RGBA) entries, which it stores with as few bits as fit.
ByteVector make_png(int w, int h, png_uint_32 format, const ByteVector& pixels, const ByteVector& colormap = {},
                    int colormap_entries = 0)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = format;
    image.colormap_entries = static_cast<png_uint_32>(colormap_entries);
    png_alloc_size_t size = 0;
    const void* cmap = colormap.empty() ? nullptr : colormap.data();
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, cmap));
    ByteVector out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, cmap));
    out.resize(size);
    return out;
}

PngPicture read_png(const ByteVector& bytes)
{
    PngPicture p;
    std::string error;
    EXPECT_EQ(png_read_bytes(bytes.data(), bytes.size(), &p, &error), 1) << error;
    return p;
}

// One picture alone onto its palette, as kvl-pcx from-png puts it.
std::vector<std::string> convert(const PngPicture& p, const PaletteRules& rules, IndexedPicture* out)
{
    const PaletteOutcome outcome = pictures_onto_palette({{&p, "in.png", false}}, 0, "its palette", rules);
    if (outcome.problems.empty()) *out = outcome.pictures[0];
    return outcome.problems;
}

struct Decoded {
    int width = 0, height = 0;
    ByteVector pixels;
    Palette palette{};
};

// The PCX bytes as the show reads them from a package.
Decoded decode_in_show(const ByteVector& pcx)
{
    open_fixture_package({{"p.pcx", Bytes(pcx.begin(), pcx.end())}});
    Decoded d;
    Bitmap* b = load_pcx("p.pcx", &d.palette);
    EXPECT_NE(b, nullptr);
    if (!b) return d;
    d.width = b->width;
    d.height = b->height;
    d.pixels.assign(b->pixels, b->pixels + std::size_t(b->width) * b->height);
    bitmap_free(b);
    return d;
}

std::uint32_t rgb(const PaletteEntry& c) { return std::uint32_t(c.red) << 16 | c.green << 8 | c.blue; }

// A 5 x 3 picture in colours a, b and c, with its corners see-through when alpha is used.
const std::uint32_t colour_a = 0x102030, colour_b = 0xffeedd, colour_c = 0x00ff00;

ByteVector rgba_pixels(bool see_through_corners)
{
    ByteVector px;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const std::uint32_t c = x < 2 ? colour_a : x < 4 ? colour_b : colour_c;
            const bool corner = (x == 0 || x == 4) && (y == 0 || y == 2);
            px.insert(px.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c),
                                 std::uint8_t(see_through_corners && corner ? 0 : 255)});
        }
    return px;
}

ByteVector rgb_of_rgba(const ByteVector& rgba)
{
    ByteVector out;
    for (std::size_t i = 0; i < rgba.size(); i += 4) out.insert(out.end(), rgba.begin() + i, rgba.begin() + i + 3);
    return out;
}

}  // namespace

TEST(PictureConvert, PngPicturesReadBackThroughTheShowsDecoder)
{
    // Indexed pictures keep indices and colours; RGB ones keep colours, with see-through
    // pixels (transparent, or of the --zero colour) at index 0 and no other pixel there.
    ByteVector map16;
    for (int k = 0; k < 16; ++k) map16.insert(map16.end(), {std::uint8_t(k * 16), std::uint8_t(255 - k), std::uint8_t(k)});
    ByteVector indices;
    for (int i = 0; i < 7 * 4; ++i) indices.push_back(static_cast<std::uint8_t>(i * 5 % 16));
    PaletteRules zero_b;
    zero_b.has_zero = true;
    zero_b.zero = {0xff, 0xee, 0xdd, 0};
    const struct {
        const char* name;
        ByteVector png;
        PaletteRules rules;
        std::uint32_t see_through;   // the colour whose pixels must land on 0; 1 << 24: alpha 0
    } cases[] = {
        {"RGBA with transparent corners", make_png(5, 3, PNG_FORMAT_RGBA, rgba_pixels(true)), {}, 1u << 24},
        {"RGB without see-through", make_png(5, 3, PNG_FORMAT_RGB, rgb_of_rgba(rgba_pixels(false))), {}, 2u << 24},
        {"RGB with a zero colour", make_png(5, 3, PNG_FORMAT_RGB, rgb_of_rgba(rgba_pixels(false))), zero_b, colour_b},
        {"indexed, 4 bits, 16 colours", make_png(7, 4, PNG_FORMAT_RGB_COLORMAP, indices, map16, 16), {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PngPicture png = read_png(c.png);
        IndexedPicture picture;
        ASSERT_EQ(convert(png, c.rules, &picture), std::vector<std::string>{});
        const Decoded d = decode_in_show(picture_pcx_bytes(picture));
        ASSERT_EQ(d.width, png.width);
        ASSERT_EQ(d.height, png.height);
        for (std::size_t i = 0; i < d.pixels.size(); ++i) {
            if (png.indexed) {
                ASSERT_EQ(d.pixels[i], png.pixels[i]) << i;
                ASSERT_EQ(rgb(d.palette.colors[d.pixels[i]]), rgb(png.palette[png.pixels[i]])) << i;
                continue;
            }
            const std::uint8_t* s = &png.pixels[i * 4];
            const std::uint32_t colour = std::uint32_t(s[0]) << 16 | s[1] << 8 | s[2];
            const bool see_through = c.see_through == 1u << 24 ? s[3] == 0 : colour == c.see_through;
            if (see_through) {
                ASSERT_EQ(d.pixels[i], 0) << i;
            } else {
                ASSERT_NE(d.pixels[i], 0) << i;
                ASSERT_EQ(rgb(d.palette.colors[d.pixels[i]]), colour) << i;
            }
        }
    }
}

TEST(PictureConvert, PcxToPngAndBackGivesTheSameBytes)
{
    Palette palette{};
    for (int k = 0; k < 256; ++k) palette.colors[k] = {std::uint8_t(k), std::uint8_t(k / 3), std::uint8_t(255 - k), 0};
    palette.colors[200] = palette.colors[7];   // a colour twice, as scene palettes have them
    const Bytes pixels = banded_pixels(41, 23, 3);
    IndexedPicture original{41, 23, ByteVector(pixels.begin(), pixels.end()), palette};
    const ByteVector pcx = picture_pcx_bytes(original);

    IndexedPicture from_pcx;
    std::string error;
    ASSERT_EQ(picture_from_pcx(pcx.data(), pcx.size(), &from_pcx, &error), 1) << error;
    const ByteVector png = picture_png_bytes(from_pcx);
    const PngPicture read = read_png(png);
    EXPECT_TRUE(read.indexed);
    EXPECT_EQ(read.alpha, ByteVector{0});   // index 0 shows as transparent in paint programs
    IndexedPicture back;
    ASSERT_EQ(convert(read, {}, &back), std::vector<std::string>{});
    EXPECT_EQ(picture_pcx_bytes(back), pcx);
    EXPECT_EQ(picture_png_bytes(back), png);
}

TEST(PictureConvert, AlphaSnapsToSeeThroughOrOpaqueAtTheThreshold)
{
    // One row of a colour at the alphas 0, 1, 127, 128, 254 and 255, as anti-aliased edges have them.
    const ByteVector alphas = {0, 1, 127, 128, 254, 255};
    ByteVector px;
    for (const std::uint8_t a : alphas) px.insert(px.end(), {0x40, 0x80, 0xc0, a});
    const PngPicture png = read_png(make_png(6, 1, PNG_FORMAT_RGBA, px));
    const struct {
        int threshold;
        const char* opaque;   // per pixel, '1' drawn
    } cases[] = {{128, "000111"}, {1, "011111"}, {255, "000001"}, {0, "111111"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        PaletteRules rules;
        rules.alpha_threshold = c.threshold;
        IndexedPicture out;
        ASSERT_EQ(convert(png, rules, &out), std::vector<std::string>{});
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(out.pixels[i] != 0, c.opaque[i] == '1') << i;
            if (out.pixels[i] != 0) {
                EXPECT_EQ(rgb(out.palette.colors[out.pixels[i]]), 0x4080c0u);
            }
        }
    }
    EXPECT_EQ(PaletteRules{}.alpha_threshold, 128);
    for (const char* bad : {"", "256", "-1", "12a", "1000", " 1"}) {
        int v = 7;
        EXPECT_EQ(picture_alpha_threshold_read(bad, &v), 0) << bad;
        EXPECT_EQ(v, 7);
    }
    int v = 0;
    EXPECT_EQ(picture_alpha_threshold_read("255", &v), 1);
    EXPECT_EQ(v, 255);
}

TEST(PictureConvert, RefusesWhatNoPaletteHolds)
{
    ByteVector many;   // 20 x 15 = 300 colours
    for (int i = 0; i < 300; ++i) many.insert(many.end(), {std::uint8_t(i), std::uint8_t(i >> 8), 9});
    IndexedPicture out;
    EXPECT_EQ(convert(read_png(make_png(20, 15, PNG_FORMAT_RGB, many)), {}, &out),
              std::vector<std::string>{"in.png: uses 300 colours; 255 indices are free in its palette; add --reduce, "
                                       "or repaint it with at most 255 colours"});
    // 255 colours and the see-through one fit.
    ByteVector fits(many.begin(), many.begin() + 3 * 255);
    fits.insert(fits.end(), {0, 0, 0});
    PaletteRules black;
    black.has_zero = true;
    EXPECT_EQ(convert(read_png(make_png(16, 16, PNG_FORMAT_RGB, fits)), black, &out), std::vector<std::string>{});
    std::string error;
    PngPicture p;
    const ByteVector not_png = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0};
    EXPECT_EQ(png_read_bytes(not_png.data(), not_png.size(), &p, &error), 0);
    EXPECT_EQ(error, "not a PNG file");
}

TEST(PictureConvert, PicturesOfOneFolderShareOnePalette)
{
    // Two pictures with the folder's palette, a repaint of the first saved as RGBA with a new
    // colour, and a copy whose editor reordered the palette.
    Palette shared{};
    for (int k = 0; k < 256; ++k) shared.colors[k] = {std::uint8_t(k), std::uint8_t(k * 7), std::uint8_t(k * 13), 0};
    const ByteVector a_pixels = {0, 1, 2, 3, 3, 0, 2, 2};   // 4 x 2
    const ByteVector b_pixels = {5, 5, 0, 6};                // 2 x 2
    IndexedPicture a{4, 2, a_pixels, shared}, b{2, 2, b_pixels, shared};
    const PngPicture png_a = picture_as_png(a), png_b = picture_as_png(b);

    PngPicture repaint;
    repaint.width = 4;
    repaint.height = 2;
    for (const std::uint8_t index : a_pixels) {
        const PaletteEntry& c = shared.colors[index];
        repaint.pixels.insert(repaint.pixels.end(), {c.red, c.green, c.blue, std::uint8_t(index == 0 ? 0 : 255)});
    }
    repaint.pixels[4 * 4 + 0] = 0xAB;   // pixel 4, of index 3 in a, painted a new colour

    PngPicture reordered = png_a;
    std::reverse(reordered.palette.begin() + 1, reordered.palette.end());
    for (std::uint8_t& v : reordered.pixels) v = v == 0 ? 0 : static_cast<std::uint8_t>(256 - v);

    const PaletteOutcome o = pictures_onto_palette(
        {{&png_a, "a", false}, {&repaint, "r", false}, {&png_b, "b", false}, {&reordered, "o", false}}, -1,
        "its palette", {});
    ASSERT_EQ(o.problems, std::vector<std::string>{});
    EXPECT_EQ(o.kept, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(o.source, 0);
    for (const IndexedPicture& p : o.pictures)
        for (int k = 0; k < 256; ++k)
            if (k != 4) {
                ASSERT_EQ(rgb(p.palette.colors[k]), rgb(shared.colors[k])) << k;
            }
    // Index 4 is the lowest one no picture used: the new colour takes it.
    EXPECT_EQ(rgb(o.pictures[0].palette.colors[4]), 0xAB0000u | (rgb(shared.colors[3]) & 0xFFFF));
    EXPECT_EQ(o.pictures[1].pixels, (ByteVector{0, 1, 2, 3, 4, 0, 2, 2}));
    EXPECT_EQ(o.pictures[2].pixels, b_pixels);
    EXPECT_EQ(o.pictures[3].pixels, a_pixels);
}

namespace {

// The palette of a folder whose picture "body" uses the indices 1 to used: colour k is
// (k, 7k, 13k) mod 256, no two alike.
Palette folder_palette()
{
    Palette p{};
    for (int k = 0; k < 256; ++k) p.colors[k] = {std::uint8_t(k), std::uint8_t(k * 7), std::uint8_t(k * 13), 0};
    return p;
}

PngPicture body_using(int used)
{
    ByteVector pixels;
    for (int k = 1; k <= used; ++k) pixels.push_back(std::uint8_t(k));
    return picture_as_png({used, 1, pixels, folder_palette()});
}

// An RGBA picture, 20 pixels a row, of the colours given, one pixel each.
PngPicture rgba_picture(const std::vector<std::uint32_t>& colours)
{
    PngPicture p;
    p.width = 20;
    p.height = int(colours.size() + 19) / 20;
    for (int i = 0; i < p.width * p.height; ++i) {
        const std::uint32_t c = colours[std::size_t(i) % colours.size()];
        p.pixels.insert(p.pixels.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 255});
    }
    return p;
}

// count colours (i, 255 - i, blue) for i from first: none is in folder_palette, since 8i is never 255 mod 256.
std::vector<std::uint32_t> new_colours(int count, int blue, int first = 0)
{
    std::vector<std::uint32_t> out;
    for (int i = first; i < first + count; ++i) out.push_back(std::uint32_t(i) << 16 | std::uint32_t(255 - i) << 8 | std::uint32_t(blue));
    return out;
}

}  // namespace

TEST(PictureConvert, TooManyColoursGiveTheNumbersAndTheFix)
{
    const PngPicture body = body_using(127);   // 128 indices stay free
    std::vector<std::uint32_t> mixed = new_colours(150, 77);
    for (int k = 1; k <= 50; ++k) mixed.push_back(rgb(folder_palette().colors[k]));
    const PngPicture hand = rgba_picture(new_colours(200, 77)), some_known = rgba_picture(mixed),
                     just_fits = rgba_picture(new_colours(128, 77)), a = rgba_picture(new_colours(100, 10)),
                     b = rgba_picture(new_colours(80, 20));
    const struct {
        const char* name;
        std::vector<PaletteInput> inputs;
        int from;
        std::string problem;   // empty: it fits
    } cases[] = {
        {"200 new colours", {{&body, "body.png"}, {&hand, "hand.png"}}, -1,
         "hand.png: uses 200 colours; 128 indices are free in baba4's palette; add --reduce, or repaint it with at "
         "most 128 colours"},
        {"50 of 200 in the palette", {{&body, "body.png"}, {&some_known, "hand.png"}}, -1,
         "hand.png: uses 200 colours, 150 of them not in baba4's palette; 128 indices are free in it; add --reduce, "
         "or repaint it with at most 128 colours that the palette lacks"},
        {"128 new colours fit", {{&body, "body.png"}, {&just_fits, "hand.png"}}, -1, ""},
        {"two that fit alone but not together", {{&body, "body.png"}, {&a, "a.png"}, {&b, "b.png"}}, -1,
         "a.png, b.png: 180 colours that baba4's palette lacks between them (100, 80); 128 indices are free in it; "
         "add --reduce, or repaint them with at most 128 such colours in all"},
        {"the palette of a PCX as it is", {{&body, "baba4/gash88.pcx", true}, {&just_fits, "hand.png"}}, 0,
         "hand.png: uses 128 colours, none of them in baba4's palette, which is that of baba4/gash88.pcx as it is and "
         "takes no new colour; add --reduce to draw it in the palette's colours, or make baba4/gash88.pcx a PNG "
         "(kvl-pcx to-png) so that the palette can take new ones"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PaletteOutcome o = pictures_onto_palette(c.inputs, c.from, "baba4's palette", {});
        EXPECT_EQ(o.problems, c.problem.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.problem});
    }
}

TEST(PictureConvert, ReductionSharesTheFreeIndicesAndLeavesWhatFits)
{
    // 128 free indices; a and b bring 100 new colours each, known only colours the palette has.
    const PngPicture body = body_using(127);
    const PngPicture a = rgba_picture(new_colours(100, 10)), b = rgba_picture(new_colours(100, 200, 100));
    std::vector<std::uint32_t> palette_colours;
    for (int k = 1; k <= 30; ++k) palette_colours.push_back(rgb(folder_palette().colors[k]));
    const PngPicture known = rgba_picture(palette_colours);
    PaletteRules rules;
    rules.reduce = true;
    const PaletteOutcome o = pictures_onto_palette(
        {{&body, "body.png"}, {&a, "a.png"}, {&known, "known.png"}, {&b, "b.png"}}, -1, "baba4's palette", rules);
    ASSERT_EQ(o.problems, std::vector<std::string>{});
    ASSERT_EQ(o.notes.size(), 2u);
    EXPECT_EQ(o.notes[0].rfind("a.png: 100 colours reduced to ", 0), 0u) << o.notes[0];
    EXPECT_EQ(o.notes[1].rfind("b.png: 100 colours reduced to ", 0), 0u) << o.notes[1];
    EXPECT_EQ(o.pictures[0].pixels, body.pixels);
    for (int k = 1; k <= 127; ++k) ASSERT_EQ(rgb(o.palette.colors[k]), rgb(folder_palette().colors[k])) << k;
    for (int i = 0; i < 30; ++i) EXPECT_EQ(o.pictures[2].pixels[i], i + 1) << i;   // never reduced
    // Each of a and b gets a fair part of the free indices, not what the other left over, and
    // every pixel stays near its colour.
    for (const std::size_t i : {1u, 3u}) {
        SCOPED_TRACE(i);
        std::set<int> own;
        const PngPicture& p = i == 1 ? a : b;
        for (std::size_t k = 0; k < o.pictures[i].pixels.size(); ++k) {
            const int index = o.pictures[i].pixels[k];
            if (index >= 128) own.insert(index);
            const PaletteEntry& got = o.palette.colors[index];
            const std::uint8_t* want = &p.pixels[k * 4];
            ASSERT_LE(std::abs(got.red - want[0]) + std::abs(got.green - want[1]) + std::abs(got.blue - want[2]), 12) << k;
        }
        EXPECT_GE(own.size(), 40u);
    }
}

TEST(PictureConvert, ReductionOntoAFixedPaletteDithersOnlyWhenAsked)
{
    // A PCX whose palette holds 8 greys, packed as it is, and a grey ramp painted in 128 levels.
    Palette greys{};
    for (int k = 0; k < 256; ++k) greys.colors[k] = {std::uint8_t(k % 8 * 36), std::uint8_t(k % 8 * 36), std::uint8_t(k % 8 * 36), 0};
    const PngPicture pcx = picture_as_png({2, 1, {1, 2}, greys});
    PngPicture ramp;
    ramp.width = 128;
    ramp.height = 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 128; ++x) ramp.pixels.insert(ramp.pixels.end(), {std::uint8_t(x * 2), std::uint8_t(x * 2), std::uint8_t(x * 2), 255});
    double block_error[2] = {};   // plain, dithered: mean difference of 8 x 8 block averages
    for (const bool dither : {false, true}) {
        SCOPED_TRACE(dither);
        PaletteRules rules;
        rules.reduce = true;
        rules.dither = dither;
        const PaletteOutcome o = pictures_onto_palette({{&pcx, "g.pcx", true}, {&ramp, "ramp.png"}}, 0, "g's palette", rules);
        ASSERT_EQ(o.problems, std::vector<std::string>{});
        EXPECT_TRUE(o.pictures[0].pixels.empty());
        for (int k = 0; k < 256; ++k) ASSERT_EQ(rgb(o.palette.colors[k]), rgb(greys.colors[k])) << k;
        const ByteVector& px = o.pictures[1].pixels;
        for (int by = 0; by < 2; ++by)
            for (int bx = 0; bx < 16; ++bx) {
                double got = 0, want = 0;
                for (int y = by * 8; y < by * 8 + 8; ++y)
                    for (int x = bx * 8; x < bx * 8 + 8; ++x) {
                        const int grey = o.palette.colors[px[std::size_t(y) * 128 + x]].red;
                        if (!dither) {
                            ASSERT_LT(std::abs(grey - x * 2), 36) << x;   // a grey next to it
                        }
                        got += grey;
                        want += x * 2;
                    }
                block_error[dither] += std::abs(got - want) / 64 / 32;
            }
    }
    EXPECT_LT(block_error[1] * 2, block_error[0]) << block_error[0] << " " << block_error[1];
}
