// display_sdl.cpp -- the display over SDL 1.2: a back surface over the show's frame, the screen
// surface of the video mode, both with the same palette, and SDL's events.
#include "display/display.h"

#include <cstring>
#include <string>

#include <SDL.h>

namespace {

// Video mode flags: hardware surface, any format, hardware palette, double buffer; plus full
// screen when asked.
constexpr Uint32 window_flags = SDL_HWSURFACE | SDL_ANYFORMAT | SDL_HWPALETTE | SDL_DOUBLEBUF;
constexpr Uint32 fullscreen_flags = window_flags | SDL_FULLSCREEN;
static_assert(window_flags == 0x70000001 && fullscreen_flags == 0xF0000001);

// Set by display_init and open_display, cleared by close_display.
struct SdlDisplay {
    bool         started = false;    // SDL video is initialised
    SDL_Surface* back = nullptr;     // over the frame's pixels: a blit of it is the present
    SDL_Surface* screen = nullptr;
    SDL_Color    colors[256];        // the palette as SDL takes it
    SDL_Event    event;
    std::string  error;
};
SdlDisplay g_sdl;

int fail()
{
    g_sdl.error = SDL_GetError();
    return 0;
}

void set_window_icon()
{
    SDL_Surface* icon = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 16, 8, 0, 0, 0, 0);
    if (!icon)
        return;
    SDL_Color colors[3];
    for (int k = 0; k < 3; ++k)
        colors[k] = {display_icon_colors[k][0], display_icon_colors[k][1], display_icon_colors[k][2], 0};
    SDL_SetColors(icon, colors, 0, 3);
    SDL_LockSurface(icon);
    for (int y = 0; y < 16; ++y) {
        auto* row = static_cast<Uint8*>(icon->pixels) + y * icon->pitch;
        for (int x = 0; x < 16; ++x)
            row[x] = static_cast<Uint8>(display_icon_index(x, y));
    }
    SDL_UnlockSurface(icon);
    SDL_WM_SetIcon(icon, nullptr);
    SDL_FreeSurface(icon);
}

DisplayKey key_of(SDLKey sym)
{
    switch (sym) {
    case SDLK_ESCAPE: return display_key_escape;
    case SDLK_SPACE: return display_key_space;
    case SDLK_LEFT: return display_key_left;
    case SDLK_RIGHT: return display_key_right;
    case SDLK_PAGEUP: return display_key_page_up;
    case SDLK_PAGEDOWN: return display_key_page_down;
    case SDLK_HOME: return display_key_home;
    case SDLK_TAB: return display_key_tab;
    default: return display_key_other;
    }
}

}  // namespace

int display_init()
{
    g_sdl.error.clear();
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return fail();
    g_sdl.started = true;
    return 1;
}

int open_display(const DisplaySettings& settings, Bitmap* frame)
{
    g_sdl.error.clear();
    if (!frame || frame->width != display_width || frame->height != display_height) {
        g_sdl.error = "the frame is not 800x600";
        return 0;
    }
    // The back surface is the frame itself: its rows are the frame's, display_width bytes apart,
    // so drawing into the frame is drawing into the surface.
    g_sdl.back = SDL_CreateRGBSurfaceFrom(frame->pixels, display_width, display_height, display_depth,
                                          display_width, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    if (!g_sdl.back)
        return fail();
    SDL_WM_SetCaption(settings.caption, nullptr);
    set_window_icon();
    g_sdl.screen = SDL_SetVideoMode(display_width, display_height, display_depth,
                                    settings.fullscreen ? fullscreen_flags : window_flags);
    if (!g_sdl.screen)
        return fail();
    if (settings.key_repeat)
        SDL_EnableKeyRepeat(SDL_DEFAULT_REPEAT_DELAY, SDL_DEFAULT_REPEAT_INTERVAL);
    return 1;
}

const char* display_error()
{
    return g_sdl.error.c_str();
}

void display_set_palette(const Palette& palette)
{
    for (int k = 0; k < 256; ++k)
        g_sdl.colors[k] = {palette.colors[k].red, palette.colors[k].green, palette.colors[k].blue, 0};
    // Into both surfaces, the screen first: with the palette in one only, the blit would map each
    // index to the nearest colour of the other. The results are not looked at: the compatibility
    // library reports success as 0, the classic one as 1.
    if (g_sdl.screen)
        SDL_SetColors(g_sdl.screen, g_sdl.colors, 0, 256);
    if (g_sdl.back)
        SDL_SetColors(g_sdl.back, g_sdl.colors, 0, 256);
}

int present_frame()
{
    SDL_Rect src = {0, 0, display_width, display_height};
    SDL_Rect dst = {0, 0, display_width, display_height};
    SDL_BlitSurface(g_sdl.back, &src, g_sdl.screen, &dst);
    return SDL_Flip(g_sdl.screen);
}

int display_poll_event(DisplayEvent* event)
{
    while (SDL_PollEvent(&g_sdl.event)) {
        const SDL_Event& e = g_sdl.event;
        if (e.type == SDL_QUIT) {
            *event = DisplayEvent{display_event_quit, display_key_other, 0};
            return 1;
        }
        if (e.type == SDL_VIDEOEXPOSE) {
            *event = DisplayEvent{display_event_expose, display_key_other, 0};
            return 1;
        }
        if (e.type == SDL_KEYDOWN) {
            *event = DisplayEvent{display_event_key_down, key_of(e.key.keysym.sym),
                                  (e.key.keysym.mod & KMOD_SHIFT) ? display_mod_shift : 0};
            return 1;
        }
    }
    return 0;
}

void close_display()
{
    if (!g_sdl.started)
        return;
    // SDL_Quit frees the screen surface; the back surface's pixels are the frame's and stay.
    SDL_FreeSurface(g_sdl.back);
    SDL_Quit();
    g_sdl = SdlDisplay{};
}
