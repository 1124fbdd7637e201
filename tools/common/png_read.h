// png_read.h -- reading PNG files: indexed pictures with their indices and palette as they are,
// every other kind as 8-bit red, green, blue and alpha.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/bitmap.h"

struct PngPicture {
    int                       width = 0, height = 0;
    bool                      indexed = false;
    std::vector<std::uint8_t> pixels;    // rows without gaps: one index per pixel, or 4 bytes (RGBA)
    std::vector<PaletteEntry> palette;   // indexed: the 1 to 256 colours of the file
    std::vector<std::uint8_t> alpha;     // indexed: the alpha of the first entries; the rest opaque
};

// Decodes a whole PNG file. Grey pictures become RGB, 16-bit samples are cut to 8 bits, an
// indexed picture of 1, 2 or 4 bits gets one byte per index. 1, or 0 with why in *error (not a
// PNG, damaged, larger than bitmap_max_side a side).
int png_read_bytes(const std::uint8_t* data, std::size_t size, PngPicture* out, std::string* error);
