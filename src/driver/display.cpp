// display.cpp -- the show's surfaces, its window, events and presenting.
#include "driver/display.h"

#include <cstring>

namespace {

// Set once by open_display and never replaced.
struct DisplayState {
    SDL_Surface* back = nullptr;
    SDL_Surface* screen = nullptr;
    SDL_Event    event;
};
DisplayState g_display;

// The window icon, 16x16, drawn here: a gold "K" on a dark blue tile with a light frame.
constexpr const char* icon_rows[16] = {
    "################",
    "#..............#",
    "#..............#",
    "#..KK.....KK...#",
    "#..KK....KK....#",
    "#..KK...KK.....#",
    "#..KK..KK......#",
    "#..KK.KK.......#",
    "#..KKKK........#",
    "#..KK.KK.......#",
    "#..KK..KK......#",
    "#..KK...KK.....#",
    "#..KK....KK....#",
    "#..KK.....KK...#",
    "#..............#",
    "################",
};

void set_window_icon()
{
    SDL_Surface* icon = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 16, 8, 0, 0, 0, 0);
    if (!icon)
        return;
    SDL_Color colors[3] = {{20, 28, 64, 0}, {200, 210, 230, 0}, {240, 190, 40, 0}};
    SDL_SetColors(icon, colors, 0, 3);
    SDL_LockSurface(icon);
    for (int y = 0; y < 16; ++y) {
        auto* row = static_cast<Uint8*>(icon->pixels) + y * icon->pitch;
        for (int x = 0; x < 16; ++x)
            row[x] = icon_rows[y][x] == '#' ? 1 : icon_rows[y][x] == 'K' ? 2 : 0;
    }
    SDL_UnlockSurface(icon);
    SDL_WM_SetIcon(icon, nullptr);
    SDL_FreeSurface(icon);
}

}  // namespace

int open_display(int fullscreen, int width, int height)
{
    g_display.back = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, display_depth, 0x000000FF,
                                          0x0000FF00, 0x00FF0000, 0xFF000000);
    SDL_WM_SetCaption("Kovalin", nullptr);
    set_window_icon();
    const Uint32 flags = fullscreen ? display_fullscreen_flags : display_window_flags;
    g_display.screen = SDL_SetVideoMode(width, height, display_depth, flags);
    return g_display.screen ? 1 : 0;
}

int poll_quit()
{
    int quit = 0;
    while (SDL_PollEvent(&g_display.event)) {
        const SDL_Event& e = g_display.event;
        if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
            quit = 1;
    }
    return quit;
}

int present_frame()
{
    SDL_Rect src = {0, 0, display_width, display_height};
    SDL_Rect dst = {0, 0, display_width, display_height};
    SDL_BlitSurface(g_display.back, &src, g_display.screen, &dst);
    return SDL_Flip(g_display.screen);
}

SDL_Surface* display_back_surface()
{
    return g_display.back;
}

SDL_Surface* display_screen_surface()
{
    return g_display.screen;
}
