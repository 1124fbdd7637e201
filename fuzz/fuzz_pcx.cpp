// fuzz_pcx.cpp -- any bytes as a PCX picture inside a package, followed by an entry that holds a
// palette marker for the search to run into; the decoded picture is then centred in its square
// and turned, as the animation loader and the renderer do.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "anim/animation.h"
#include "fuzz_common.h"
#include "helpers/media_bytes.h"
#include "image/blit.h"
#include "image/pcx.h"
#include "image/rotate.h"
#include "package/package.h"

namespace {

using kvlmedia::Bytes;

unsigned u16_at(const std::uint8_t* p, int at) { return p[at] | (unsigned(p[at + 1]) << 8); }

Bytes trailing_entry()
{
    Bytes b = {1, 2, 3, 12};
    for (int k = 0; k < 768; ++k) b.push_back(static_cast<std::uint8_t>(k * 7));
    return b;
}

// The angle to turn by: the input's last four bytes as a float when finite, else a byte's worth.
float angle_from(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0.0f;
    float a;
    std::memcpy(&a, data + size - 4, 4);
    return std::isfinite(a) ? a : static_cast<float>(data[size - 1]) * 1.37f;
}

void turn_in_square(const Bitmap* picture, float angle)
{
    const int w = picture->width, h = picture->height;
    const int s = animation_square_side(w, h);
    Bitmap* sprite = bitmap_create(s, s, nullptr);
    Bitmap* work = bitmap_create(s, s, nullptr);
    FUZZ_REQUIRE(sprite && work);
    FUZZ_REQUIRE(blit_bitmap(picture, sprite, 0, 0, (s - w) / 2, (s - h) / 2, w, h, 0) == 1);
    rotate_bitmap(work, sprite, angle);
    // Nearest-neighbour turning only ever copies colours of the picture, or leaves 0.
    bool present[256] = {true};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) present[picture->rows[y][x]] = true;
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) FUZZ_REQUIRE(present[work->rows[y][x]]);
    bitmap_free(sprite);
    bitmap_free(work);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The decoder prints a line per picture; thousands of them a second would only slow the run.
    pcx_report_pictures(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Bytes picture(data, data + size);
    const Bytes package = kvlmedia::package_bytes({{"p.pcx", picture}, {"q", trailing_entry()}});
    const std::string path = memory_file(package.data(), package.size());
    FUZZ_REQUIRE(package_open(path.c_str()) == 1);

    Palette palette;
    std::memset(&palette, 0xA5, sizeof palette);
    Bitmap* b = load_pcx("P.pcx", &palette);
    if (!b) {
        for (const PaletteEntry& c : palette.colors)
            FUZZ_REQUIRE(c.red == 0xA5 && c.green == 0xA5 && c.blue == 0xA5 && c.unused == 0xA5);
        return 0;
    }
    // The stream runs on into the next entry, so a short picture takes the rest of its header
    // from there.
    Bytes stream = picture;
    const Bytes tail = trailing_entry();
    stream.insert(stream.end(), tail.begin(), tail.end());
    FUZZ_REQUIRE(stream.size() >= 128 && stream[3] == 8);
    FUZZ_REQUIRE(b->width == static_cast<int>(u16_at(stream.data(), 8)) - static_cast<int>(u16_at(stream.data(), 4)) + 1);
    FUZZ_REQUIRE(b->height == static_cast<int>(u16_at(stream.data(), 10)) - static_cast<int>(u16_at(stream.data(), 6)) + 1);
    FUZZ_REQUIRE(b->width >= 1 && b->height >= 1 && b->width <= bitmap_max_side && b->height <= bitmap_max_side);
    for (int y = 0; y < b->height; ++y) FUZZ_REQUIRE(b->rows[y] == b->pixels + std::size_t(y) * b->width);
    for (const PaletteEntry& c : palette.colors) FUZZ_REQUIRE(c.unused == 0xA5);
    // Sprite-sized pictures are turned; larger ones, whose squares would cost the run more than
    // they find, are only walked along their last row.
    if (b->width <= 256 && b->height <= 256)
        turn_in_square(b, angle_from(data, size));
    else
        std::memset(b->rows[b->height - 1], 1, b->width);
    bitmap_free(b);
    return 0;
}
