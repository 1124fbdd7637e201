// fade.cpp -- palette fades, computed here and handed to the display.
#include "show/fade.h"

#include <cmath>
#include <cstdint>

#include "display/display.h"

// Values that are NaN or outside 0..1 are pinned first, so each scaled component stays within
// 0..255 for the uint8_t cast.
void set_faded_palette(float factor, const Animation* animation, Palette* shown)
{
    if (std::isnan(factor) || factor < 0.0f)
        factor = 0.0f;
    else if (factor > 1.0f)
        factor = 1.0f;
    const double f = factor;
    for (int k = 0; k < 256; ++k) {
        const PaletteEntry& c = animation->palette.colors[k];
        // Components are truncated, not rounded: red 255 at factor 0.5 gives 127.5, stored as 127.
        shown->colors[k] = PaletteEntry{static_cast<std::uint8_t>(c.red * f), static_cast<std::uint8_t>(c.green * f),
                                        static_cast<std::uint8_t>(c.blue * f), 0};
    }
    display_set_palette(*shown);
}

void apply_fades(const std::vector<FadeWindow>& fades, float t, int index, const Animation* animation, Palette* shown)
{
    const double time = t;
    for (const FadeWindow& w : fades) {
        // A fade in acts at every t before to, and a fade out at every t after from. Before a fade
        // in's from, or after a fade out's to, the factor is below 0 and is pinned to 0, which is
        // black.
        if (w.animation != index || (w.fade_in ? !(t < w.to) : !(t > w.from)))
            continue;
        const double span = static_cast<double>(w.to) - w.from;
        // Example: a fade in from 10 s to 12 s at t = 11 gives a factor of 0.5.
        const double factor = w.fade_in ? (time - w.from) / span : (w.to - time) / span;
        set_faded_palette(static_cast<float>(factor), animation, shown);
    }
}
