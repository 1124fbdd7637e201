// png_out.h -- writing PNG files (8-bit indexed or RGB) through a temporary file and a rename.
#pragma once
#include <cstdint>
#include <string>

#include "image/bitmap.h"

// Writes an 8-bit indexed PNG (colour type 3, bit depth 8) with all 256 palette colours in PLTE.
// pixels holds height rows of width indices, stride bytes apart. The file appears under path
// only when complete: it is written beside it under a temporary name and renamed. 0 with a
// message in *error on failure, and nothing is left behind.
int png_write_indexed(const std::string& path, int width, int height, const std::uint8_t* pixels,
                      int stride, const Palette& palette, std::string* error);

// Writes an 8-bit RGB PNG from width * height * 3 bytes, rows without gaps; as above.
int png_write_rgb(const std::string& path, int width, int height, const std::uint8_t* rgb,
                  std::string* error);

// The name a file being written to path carries until it is complete: beside it, so the rename
// stays within one file system.
std::string temporary_path(const std::string& path);
