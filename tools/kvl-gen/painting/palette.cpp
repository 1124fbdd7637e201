// palette.cpp -- building scene palettes from a handful of base colours.
#include "painting/palette.h"

#include <algorithm>
#include <cmath>
#include <set>

int ramp_index(int ramp, int shade)
{
    return ramp_first + ramp * ramp_size + std::clamp(shade, 0, ramp_size - 1);
}

int grey_index(int k) { return grey_first + std::clamp(k, 0, grey_count - 1); }

namespace {

std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

Rgb mix(Rgb a, Rgb b, double t)
{
    return {to_byte(a.r + (b.r - a.r) * t), to_byte(a.g + (b.g - a.g) * t),
            to_byte(a.b + (b.b - a.b) * t)};
}

// Shades below the middle darken toward a third of the colour and lean toward the ink's hue;
// shades above it lighten toward white, stopping short of it so highlights keep their colour.
Rgb shade_of(Rgb base, Rgb tint, int k)
{
    if (k <= ramp_mid) {
        const double f = static_cast<double>(k) / ramp_mid;
        const Rgb dark = mix({to_byte(base.r * 0.28), to_byte(base.g * 0.28), to_byte(base.b * 0.28)},
                             tint, 0.35);
        return mix(dark, base, f);
    }
    const double f = static_cast<double>(k - ramp_mid) / (ramp_size - 1 - ramp_mid);
    return mix(base, {255, 255, 255}, 0.6 * f);
}

}  // namespace

ScenePalette make_palette(const std::vector<Rgb>& ramps, Rgb ink_colour, Rgb backdrop)
{
    ScenePalette p{};
    p.colors[0] = backdrop;
    p.colors[ink] = ink_colour;
    p.colors[white] = {255, 255, 255};
    for (int k = 0; k < grey_count; ++k) {
        const auto v = to_byte(30 + 210.0 * k / (grey_count - 1));
        p.colors[grey_first + k] = mix({v, v, v}, ink_colour, 0.12);
    }
    for (int r = 0; r < ramp_count; ++r)
        for (int k = 0; k < ramp_size; ++k)
            p.colors[ramp_index(r, k)] =
                r < static_cast<int>(ramps.size())
                    ? shade_of(ramps[r], ink_colour, k)
                    : p.colors[grey_index(k * grey_count / ramp_size)];
    return p;
}

int distinct_colours(const ScenePalette& palette)
{
    std::set<int> seen;
    for (const Rgb& c : palette.colors) seen.insert(c.r << 16 | c.g << 8 | c.b);
    return static_cast<int>(seen.size());
}

Palette palette_colours(const ScenePalette& palette)
{
    Palette out{};
    for (int k = 0; k < 256; ++k) out.colors[k] = {palette.colors[k].r, palette.colors[k].g, palette.colors[k].b, 0};
    return out;
}
