// pcx_write.h -- encoding pictures as 8-bit, one-plane, run-length encoded PCX files.
#pragma once
#include <cstdint>
#include <vector>

#include "draw.h"
#include "palette.h"

// The whole file: 128-byte header (version 5, 8 bits, one plane, even bytes per line, the first
// 16 colours in the header palette), the encoded rows, the byte 12 and all 256 colours.
std::vector<std::uint8_t> pcx_encode_picture(const Canvas& picture, const ScenePalette& palette);
