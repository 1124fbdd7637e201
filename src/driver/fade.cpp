// fade.cpp -- palette fades over the two display surfaces.
#include "driver/fade.h"

#include <cmath>

#include <SDL.h>

#include "driver/display.h"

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
    if (t < 2.0f && index == 0)
        set_faded_palette(static_cast<float>(time * 0.5), animation);
    if (t < 165.0f && index == 11)
        set_faded_palette(static_cast<float>(time - 164.0), animation);
    if (t > 169.0f && index == 11)
        set_faded_palette(static_cast<float>(170.0 - time), animation);
    if (t > 162.0f && index == 10)
        set_faded_palette(static_cast<float>((164.0 - time) * 0.5), animation);
}
