// test_picture_convert.cpp -- pictures between PNG and PCX: what the show's decoder reads back,
// exact round trips, refusals, and the one palette the pictures of a folder share.
#include <png.h>

#include <algorithm>
#include <map>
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
    std::vector<IndexedPicture> pictures;
    std::vector<bool> kept;
    const std::vector<std::string> problems = pictures_onto_palette({&p}, {"in.png"}, rules, &pictures, &kept);
    if (problems.empty()) *out = pictures[0];
    return problems;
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

TEST(PictureConvert, RefusesWhatNoPaletteHolds)
{
    ByteVector many;   // 20 x 15 = 300 colours
    for (int i = 0; i < 300; ++i) many.insert(many.end(), {std::uint8_t(i), std::uint8_t(i >> 8), 9});
    ByteVector partial = rgba_pixels(false);
    partial[3] = 128;
    partial[7] = 1;
    const struct {
        const char* name;
        ByteVector png;
        const char* message;
    } cases[] = {
        {"300 colours", make_png(20, 15, PNG_FORMAT_RGB, many), "in.png: 300 colours; a picture holds at most 256"},
        {"partly transparent", make_png(5, 3, PNG_FORMAT_RGBA, partial), "in.png: 2 pixels are partly transparent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IndexedPicture out;
        const std::vector<std::string> problems = convert(read_png(c.png), {}, &out);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind(c.message, 0), 0u) << problems[0];
    }
    // 255 colours and the see-through one fit.
    ByteVector fits(many.begin(), many.begin() + 3 * 255);
    fits.insert(fits.end(), {0, 0, 0});
    PaletteRules black;
    black.has_zero = true;
    IndexedPicture out;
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

    std::vector<IndexedPicture> out;
    std::vector<bool> kept;
    const auto problems = pictures_onto_palette({&png_a, &repaint, &png_b, &reordered}, {"a", "r", "b", "o"}, {}, &out, &kept);
    ASSERT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(kept, (std::vector<bool>{true, false, true, false}));
    for (const IndexedPicture& p : out)
        for (int k = 0; k < 256; ++k)
            if (k != 4) {
                ASSERT_EQ(rgb(p.palette.colors[k]), rgb(shared.colors[k])) << k;
            }
    // Index 4 is the lowest one no picture used: the new colour takes it.
    EXPECT_EQ(rgb(out[0].palette.colors[4]), 0xAB0000u | (rgb(shared.colors[3]) & 0xFFFF));
    EXPECT_EQ(out[1].pixels, (ByteVector{0, 1, 2, 3, 4, 0, 2, 2}));
    EXPECT_EQ(out[2].pixels, b_pixels);
    EXPECT_EQ(out[3].pixels, a_pixels);
}
