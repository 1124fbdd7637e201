// bare_sdl.cpp -- the floor that the show's start-up and memory are held to: an SDL 1.2 program
// that does nothing but open the show's display (800x600, 8 bits, the same video mode flags),
// load a palette, present one frame and wait to be closed (Esc, window close, or SIGTERM, which
// SDL turns into a close), ending with status 0 as the show does. probe_show launches and
// measures it exactly as it does the show.
#include <cstdio>

#include <SDL.h>

#include "display/display.h"

// The show's window mode (display_sdl.cpp): hardware surface, any format, hardware palette,
// double buffer.
constexpr Uint32 window_flags = SDL_HWSURFACE | SDL_ANYFORMAT | SDL_HWPALETTE | SDL_DOUBLEBUF;

int main(int, char**)
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "bare_sdl: SDL initialization failed: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* screen = SDL_SetVideoMode(display_width, display_height, display_depth, window_flags);
    if (!screen) {
        std::fprintf(stderr, "bare_sdl: video initialization failed: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_Color colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = SDL_Color{Uint8(i), Uint8(255 - i), Uint8(i / 2), 0};
    SDL_SetColors(screen, colors, 0, 256);
    // A frame that is not all one colour: every row a band of its own index.
    if (SDL_LockSurface(screen) == 0) {
        auto* pixels = static_cast<Uint8*>(screen->pixels);
        for (int y = 0; y < screen->h; ++y)
            for (int x = 0; x < screen->w; ++x)
                pixels[y * screen->pitch + x] = Uint8(x ^ y);
        SDL_UnlockSurface(screen);
    }
    SDL_Flip(screen);

    SDL_Event event;
    while (SDL_WaitEvent(&event))
        if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
            break;
    SDL_Quit();
    return 0;
}
