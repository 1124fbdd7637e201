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

std::vector<std::uint8_t> pcx_encode_picture(int width, int height, const std::uint8_t* pixels, int stride,
                                             const Palette& palette)
{
    assert(width >= 1 && height >= 1 && width <= 65534 && height <= 65536);
    // Readers expect an even number of bytes per line; the padding byte decodes past the width.
    const int bytes_per_line = width + (width & 1);
    std::vector<std::uint8_t> out;
    out.reserve(pcx_header_size + static_cast<std::size_t>(height) * bytes_per_line + 769);
    out.push_back(10);   // manufacturer
    out.push_back(5);    // version: 256-colour palette at the end
    out.push_back(1);    // run-length encoded
    out.push_back(8);    // bits per pixel
    put_u16(out, 0);
    put_u16(out, 0);
    put_u16(out, width - 1);
    put_u16(out, height - 1);
    put_u16(out, 72);
    put_u16(out, 72);
    for (int k = 0; k < 16; ++k) {
        out.push_back(palette.colors[k].red);
        out.push_back(palette.colors[k].green);
        out.push_back(palette.colors[k].blue);
    }
    out.push_back(0);    // reserved
    out.push_back(1);    // planes
    put_u16(out, bytes_per_line);
    put_u16(out, 1);     // palette kind: colour
    out.resize(pcx_header_size, 0);

    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * stride;
        auto value = [&](int x) -> std::uint8_t { return x < width ? row[x] : 0; };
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
    for (const PaletteEntry& c : palette.colors) {
        out.push_back(c.red);
        out.push_back(c.green);
        out.push_back(c.blue);
    }
    return out;
}
