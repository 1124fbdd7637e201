// font.h -- the generator's own dot-matrix font, drawn as rounded strokes between the dots.
#pragma once
#include <string>

#include "painting/draw.h"

// Glyph cells are 5 dots wide and 9 high: capitals and ascenders use rows 0-6, the baseline lies
// under row 6 and descenders use rows 7-8. Characters without a glyph are drawn as blanks.
constexpr int glyph_columns = 5;
constexpr int glyph_rows = 9;

// True when the glyph of c has its dot at (column, row).
bool glyph_dot(char c, int column, int row);
bool has_glyph(char c);

// The strokes of one character with its top-left dot centre at origin, dots `pitch` apart and
// strokes `radius` thick.
Shape glyph_shape(char c, Vec2 origin, double pitch, double radius);

// A line of text: one glyph every 6 dot pitches (5 dots and a gap).
Shape text_shape(const std::string& text, Vec2 origin, double pitch, double radius);

// Width in pixels that text_shape covers from its origin to the last dot centre.
double text_width(const std::string& text, double pitch);
