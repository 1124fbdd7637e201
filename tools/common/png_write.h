// png_write.h -- writing PNG files (8-bit indexed or RGB), whole or not at all (output.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "image/bitmap.h"

// Writes an 8-bit indexed PNG (colour type 3, bit depth 8) with all 256 palette colours in PLTE.
// pixels holds height rows of width indices, stride bytes apart. An existing file at path is
// replaced once the new one is complete. 0 with a message in *error on failure, and nothing is
// left behind.
int png_write_indexed(const std::string& path, int width, int height, const std::uint8_t* pixels,
                      int stride, const Palette& palette, std::string* error);

// The bytes of such a PNG in memory. With see_through_zero a tRNS chunk makes index 0 fully
// transparent, so that paint programs show the show's see-through pixels as see-through. Empty
// when libpng fails.
std::vector<std::uint8_t> png_indexed_bytes(int width, int height, const std::uint8_t* pixels, int stride,
                                            const Palette& palette, bool see_through_zero);

// Writes an 8-bit RGB PNG from width * height * 3 bytes, rows without gaps; as above.
int png_write_rgb(const std::string& path, int width, int height, const std::uint8_t* rgb,
                  std::string* error);
