// pcx_write.h -- encoding pictures as 8-bit, one-plane, run-length encoded PCX files, the form the
// show's decoder (image/pcx.h) reads.
#pragma once
#include <cstdint>
#include <vector>

#include "image/bitmap.h"

// The whole file of a width x height picture (1 to 65534 wide, 1 to 65536 high) whose rows of indices lie stride
// bytes apart: the 128-byte header (version 5, 8 bits, one plane, even bytes per line, the first
// 16 colours in the header palette), the encoded rows, the marker byte and all 256 colours. The
// bytes depend only on the pixels and the palette's red, green and blue.
std::vector<std::uint8_t> pcx_encode_picture(int width, int height, const std::uint8_t* pixels, int stride,
                                             const Palette& palette);
