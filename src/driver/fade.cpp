// fade.cpp -- palette fades over the two display surfaces.
#include "driver/fade.h"

#include <cmath>

#include <SDL.h>

#include "driver/display.h"
#include "driver/show_data.h"

namespace {
// Filled afresh by every set_faded_palette; only red, green and blue are set.
SDL_Color g_scratch[256];
}

void set_faded_palette(float factor, const Animation* animation)
{
    if (std::isnan(factor) || factor < 0.0f)
        factor = 0.0f;
    else if (factor > 1.0f)
        factor = 1.0f;
    const double f = factor;
    for (int k = 0; k < 256; ++k) {
        const PaletteEntry& c = animation->palette.colors[k];
        g_scratch[k].r = static_cast<Uint8>(c.red * f);
        g_scratch[k].g = static_cast<Uint8>(c.green * f);
        g_scratch[k].b = static_cast<Uint8>(c.blue * f);
    }
    // The surfaces' results are not looked at: the compatibility library reports success as 0,
    // the classic one as 1.
    if (SDL_Surface* screen = display_screen_surface())
        SDL_SetColors(screen, g_scratch, 0, 256);
    if (SDL_Surface* back = display_back_surface())
        SDL_SetColors(back, g_scratch, 0, 256);
}

void apply_fades(float t, int index, const Animation* animation)
{
    const double time = t;
    for (const FadeWindow& w : show_fades) {
        if (w.animation != index || (w.fade_in ? !(t < w.to) : !(t > w.from)))
            continue;
        const double span = static_cast<double>(w.to) - w.from;
        const double factor = w.fade_in ? (time - w.from) / span : (w.to - time) / span;
        set_faded_palette(static_cast<float>(factor), animation);
    }
}
