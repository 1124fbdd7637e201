// label_font.h -- a tiny 5x7 bitmap font for labels on RGB and 8-bit indexed pictures.
#pragma once
#include <cstdint>

constexpr int font_glyph_width = 5;
constexpr int font_glyph_height = 7;
constexpr int font_advance = 6;   // glyph width and one blank column

// Draws text with its top-left corner at (x, y), each font pixel a scale x scale block of the
// colour, clipped to the width x height RGB picture (rows without gaps). Characters without a
// glyph (anything but digits, letters, space and . : - / ( ) ' " ! , _) leave a blank; capitals
// are drawn as small letters.
void font_draw(std::uint8_t* rgb, int width, int height, int x, int y, const char* text, int scale,
               std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The same on an 8-bit picture of width x height pixels (rows without gaps), in colour index.
void font_draw_indexed(std::uint8_t* pixels, int width, int height, int x, int y, const char* text,
                       int scale, std::uint8_t index);
