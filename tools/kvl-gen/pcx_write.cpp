// pcx_write.cpp -- the PCX encoder.
#include "pcx_write.h"

#include <cassert>

#include "image/pcx.h"

namespace {

void put_u16(std::vector<std::uint8_t>& out, int v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

}  // namespace

std::vector<std::uint8_t> pcx_encode_picture(const Canvas& picture, const ScenePalette& palette)
{
    assert(picture.w >= 1 && picture.h >= 1 && picture.w <= 65536 && picture.h <= 65536);
    // Readers expect an even number of bytes per line; the padding byte decodes past the width.
    const int bytes_per_line = picture.w + (picture.w & 1);
    std::vector<std::uint8_t> out;
    out.reserve(pcx_header_size + static_cast<std::size_t>(picture.h) * bytes_per_line + 769);
    out.push_back(10);   // manufacturer
    out.push_back(5);    // version: 256-colour palette at the end
    out.push_back(1);    // run-length encoded
    out.push_back(8);    // bits per pixel
    put_u16(out, 0);
    put_u16(out, 0);
    put_u16(out, picture.w - 1);
    put_u16(out, picture.h - 1);
    put_u16(out, 72);
    put_u16(out, 72);
    for (int k = 0; k < 16; ++k) {
        out.push_back(palette.colors[k].r);
        out.push_back(palette.colors[k].g);
        out.push_back(palette.colors[k].b);
    }
    out.push_back(0);    // reserved
    out.push_back(1);    // planes
    put_u16(out, bytes_per_line);
    put_u16(out, 1);     // palette kind: colour
    out.resize(pcx_header_size, 0);

    for (int y = 0; y < picture.h; ++y) {
        auto value = [&](int x) -> std::uint8_t { return x < picture.w ? picture.at(x, y) : 0; };
        // Runs stop at the row end: a run carried into the next row is not portable.
        for (int x = 0; x < bytes_per_line;) {
            const std::uint8_t v = value(x);
            int n = 1;
            while (x + n < bytes_per_line && n < pcx_max_run && value(x + n) == v) ++n;
            // A single byte that would read as a count byte gets a count of 1.
            if (n > 1 || v >= pcx_count_byte) out.push_back(static_cast<std::uint8_t>(pcx_count_byte | n));
            out.push_back(v);
            x += n;
        }
    }

    out.push_back(pcx_palette_marker);
    for (const Rgb& c : palette.colors) {
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
    return out;
}
