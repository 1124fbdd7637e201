// palette.h -- a scene's 256 colours: index 0 black, a few fixed inks, then shaded colour ramps.
#pragma once
#include <cstdint>
#include <vector>

#include "image/bitmap.h"

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct ScenePalette {
    Rgb colors[256];
};

// Layout shared by every scene: index 0 is see-through in pictures, and its colour is what the
// frame shows wherever no picture covers it (the scene's sky or wall; black by default); 1 the
// outline ink, 2 white, 3-15 a grey ramp from dark to light, then ramp_count ramps of ramp_size
// shades, darkest first, with the ramp's own colour at shade ramp_mid.
constexpr int ink = 1;
constexpr int white = 2;
constexpr int grey_first = 3;
constexpr int grey_count = 13;
constexpr int ramp_first = 16;
constexpr int ramp_size = 16;
constexpr int ramp_count = 15;
constexpr int ramp_mid = 9;

// Colour index of shade (clamped to 0..ramp_size-1) of ramp r.
int ramp_index(int ramp, int shade);

// Grey k of 0..grey_count-1 (clamped).
int grey_index(int k);

// A palette from up to ramp_count ramp colours. ink_colour tints the outlines and the shadow end
// of every ramp, so each scene's darks lean toward its own mood. Unused ramps repeat the greys.
// `backdrop` is colour 0.
ScenePalette make_palette(const std::vector<Rgb>& ramps, Rgb ink_colour, Rgb backdrop = {});

// Number of different colours among the 256 entries.
int distinct_colours(const ScenePalette& palette);

// The same colours as the show's palette type, for the picture encoder.
Palette palette_colours(const ScenePalette& palette);
