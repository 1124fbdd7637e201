// passes.cpp -- headless set-up of the show for the renderer.
#include "passes.h"

#include <cstdlib>

#include <SDL.h>

#include "driver/display.h"
#include "package/package.h"
#include "tool_message.h"

int show_open_headless(ShowState* show, const char* package_path, std::string* error)
{
    // The dummy driver draws into memory only; the tool never opens a window or a sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Opened here first for the message every tool gives about a package; show_load opens it again.
    if (!package_open(package_path)) {
        *error = tool_package_message(package_path);
        return 0;
    }
    if (!show_load(show, package_path, error))
        return 0;
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        *error = std::string("SDL initialization failed: ") + SDL_GetError();
        return 0;
    }
    if (!open_display(0, display_width, display_height)) {
        *error = std::string("Video initialization failed: ") + SDL_GetError();
        SDL_Quit();
        return 0;
    }
    if (!show_attach_frame(show, error)) {
        SDL_Quit();
        return 0;
    }
    return 1;
}

void show_close_headless()
{
    SDL_Quit();
}

void show_current_palette(Palette* out)
{
    const SDL_Palette* p = display_back_surface()->format->palette;
    for (int k = 0; k < 256; ++k) {
        const SDL_Color c = k < p->ncolors ? p->colors[k] : SDL_Color{0, 0, 0, 0};
        out->colors[k] = PaletteEntry{c.r, c.g, c.b, 0};
    }
}
