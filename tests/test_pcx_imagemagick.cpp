// test_pcx_imagemagick.cpp -- load_pcx against an independent writer and reader: ImageMagick
// writes 8-bit PCX files from generated pictures, and our decoding must agree with its reading
// of the same files, pixel for pixel through the palette, and on the palette itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "helpers/need_program.h"
#include "image/pcx.h"

namespace {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

bool run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

Bytes read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_command(const std::string& command)
{
    std::string text;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    pclose(p);
    return text;
}

// The colour map as ImageMagick reads it from the file, in file order.
std::vector<Rgb> imagemagick_colormap(const std::string& pcx)
{
    std::vector<Rgb> map;
    std::istringstream text(read_command("identify -verbose '" + pcx + "'"));
    bool inside = false;
    for (std::string line; std::getline(text, line);) {
        if (line.find("Colormap:") != std::string::npos) {
            inside = true;
            continue;
        }
        if (!inside)
            continue;
        // Lines read "  index: (  r,  g,  b) #RRGGBB ...".
        unsigned index, r, g, b;
        if (std::sscanf(line.c_str(), " %u: ( %u , %u , %u )", &index, &r, &g, &b) != 4)
            break;
        if (index != map.size())
            break;
        map.push_back({std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
    }
    return map;
}

// A w x h picture of at most `colors` distinct colours: bands of short and of long runs (longer
// than one count byte holds) mixed with noise, so the file holds runs of every length and literal
// bytes.
std::vector<Rgb> make_picture(int w, int h, int colors, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<Rgb> table;
    for (int k = 0; k < colors; ++k)
        table.push_back({std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())});
    std::vector<Rgb> picture;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int kind = (y / 3) % 3;
            const int run = kind == 0 ? 9 : 70;
            picture.push_back(table[kind == 2 ? rng() % colors : (x / run + y) % colors]);
        }
    return picture;
}

} // namespace

TEST(PcxImageMagick, DecodingAgreesWithImageMagick)
{
    NEED_PROGRAMS("convert identify");

    const struct { int w, h, colors; } cases[] = {
        {1, 1, 1}, {3, 2, 5}, {37, 23, 200}, {64, 64, 256}, {255, 9, 256}, {301, 157, 256}, {2, 90, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << ", " << c.colors << " colours");
        const std::vector<Rgb> picture = make_picture(c.w, c.h, c.colors, unsigned(c.w * 1000 + c.h));
        const std::string ppm = fixture_path("in.ppm"), pcx = fixture_path("out.pcx"),
                          rgb = fixture_path("out.rgb");
        Bytes ppm_bytes;
        const std::string head = "P6\n" + std::to_string(c.w) + " " + std::to_string(c.h) + "\n255\n";
        ppm_bytes.assign(head.begin(), head.end());
        for (const Rgb& p : picture) {
            ppm_bytes.push_back(p.r);
            ppm_bytes.push_back(p.g);
            ppm_bytes.push_back(p.b);
        }
        write_file(ppm, ppm_bytes);
        ASSERT_TRUE(run("convert '" + ppm + "' -type Palette 'PCX:" + pcx + "'"));
        ASSERT_TRUE(run("convert 'PCX:" + pcx + "' -depth 8 'rgb:" + rgb + "'"));
        const Bytes file = read_file(pcx);
        const Bytes theirs = read_file(rgb);
        const std::vector<Rgb> colormap = imagemagick_colormap(pcx);
        std::remove(ppm.c_str());
        std::remove(pcx.c_str());
        std::remove(rgb.c_str());

        ASSERT_GT(file.size(), 128u);
        ASSERT_EQ(file[3], 8) << "not 8 bits per pixel";
        ASSERT_EQ(file[65], 1) << "not one plane";
        ASSERT_EQ(theirs.size(), std::size_t(c.w) * c.h * 3);
        ASSERT_FALSE(colormap.empty());
        ASSERT_LE(colormap.size(), 256u);
        // ImageMagick's reading gives back the generated picture: the round trip is lossless.
        for (std::size_t i = 0; i < picture.size(); ++i)
            ASSERT_EQ((Rgb{theirs[3 * i], theirs[3 * i + 1], theirs[3 * i + 2]}), picture[i]) << i;

        const std::string package = open_fixture_package({{"im/pic.pcx", file}});
        Palette pal{};
        testing::internal::CaptureStdout();
        Bitmap* b = load_pcx("im/pic.pcx", &pal);
        const std::string printed = testing::internal::GetCapturedStdout();
        std::remove(package.c_str());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(printed, "im/pic.pcx(" + std::to_string(c.w) + "," + std::to_string(c.h) + ")\n");
        ASSERT_EQ(b->width, c.w);
        ASSERT_EQ(b->height, c.h);
        for (std::size_t k = 0; k < colormap.size(); ++k) {
            const PaletteEntry& e = pal.colors[k];
            ASSERT_EQ((Rgb{e.red, e.green, e.blue}), colormap[k]) << "palette entry " << k;
        }
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const PaletteEntry& e = pal.colors[b->rows[y][x]];
                const std::size_t i = 3 * (std::size_t(y) * c.w + x);
                ASSERT_EQ((Rgb{e.red, e.green, e.blue}), (Rgb{theirs[i], theirs[i + 1], theirs[i + 2]}))
                    << "pixel " << x << "," << y;
            }
        bitmap_free(b);
    }
}
