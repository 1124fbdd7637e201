// SDL.h -- in the browser build: the part of the SDL 1.2 interface the show uses (8-bit surfaces
// with palettes, the video mode, blits, flips, events), with SDL 1.2's types and values, over the
// page. The desktop build uses the real library instead; this header is on the browser build's
// include path only.
//
// Differences from the library, none of which the show relies on: only 8-bit surfaces exist; a
// blit copies indices as they are (the show loads the same palette into both of its surfaces);
// locking does nothing, since pixels always live in memory; SDL_Flip presents the screen surface
// through its palette and then waits for the browser's next animation frame, as a flip waits for
// the display's refresh when vertical sync is on.
#pragma once
#include <cstdint>

using Uint8 = std::uint8_t;
using Uint16 = std::uint16_t;
using Uint32 = std::uint32_t;
using Sint16 = std::int16_t;
using Sint32 = std::int32_t;

constexpr Uint32 SDL_INIT_VIDEO = 0x00000020;

// Surface and video mode flags.
constexpr Uint32 SDL_SWSURFACE = 0x00000000;
constexpr Uint32 SDL_HWSURFACE = 0x00000001;
constexpr Uint32 SDL_ANYFORMAT = 0x10000000;
constexpr Uint32 SDL_HWPALETTE = 0x20000000;
constexpr Uint32 SDL_DOUBLEBUF = 0x40000000;
constexpr Uint32 SDL_FULLSCREEN = 0x80000000;

struct SDL_Color {
    Uint8 r, g, b, unused;
};

struct SDL_Palette {
    int        ncolors;
    SDL_Color* colors;
};

struct SDL_PixelFormat {
    SDL_Palette* palette;
    Uint8        BitsPerPixel;
    Uint8        BytesPerPixel;
};

struct SDL_Rect {
    Sint16 x, y;
    Uint16 w, h;
};

struct SDL_Surface {
    Uint32           flags;
    SDL_PixelFormat* format;
    int              w, h;
    Uint16           pitch;
    void*            pixels;
};

// Events: the show looks at Esc key-downs and quits only. The page reports Esc key-downs and
// quits (leaving full screen); other keys never reach the show.
constexpr Uint8 SDL_KEYDOWN = 2;
constexpr Uint8 SDL_KEYUP = 3;
constexpr Uint8 SDL_QUIT = 12;
constexpr Uint8 SDL_RELEASED = 0;
constexpr Uint8 SDL_PRESSED = 1;

enum SDLKey { SDLK_UNKNOWN = 0, SDLK_RETURN = 13, SDLK_ESCAPE = 27 };

struct SDL_keysym {
    Uint8  scancode;
    SDLKey sym;
    Uint32 mod;
    Uint16 unicode;
};

struct SDL_KeyboardEvent {
    Uint8      type;
    Uint8      which;
    Uint8      state;
    SDL_keysym keysym;
};

struct SDL_QuitEvent {
    Uint8 type;
};

union SDL_Event {
    Uint8             type;
    SDL_KeyboardEvent key;
    SDL_QuitEvent     quit;
};

// 0 on success; the video subsystem is the only one.
int  SDL_Init(Uint32 flags);
// Leaves full screen, forgets the events and frees the screen surface.
void SDL_Quit();
// Why the last call failed.
const char* SDL_GetError();

// An 8-bit surface of its own memory, pitch = width, palette all black. Null for another depth.
SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 rmask,
                                  Uint32 gmask, Uint32 bmask, Uint32 amask);
void SDL_FreeSurface(SDL_Surface* surface);
int  SDL_LockSurface(SDL_Surface* surface);
void SDL_UnlockSurface(SDL_Surface* surface);

// Sets colours [first, first + count) of the surface's palette. Returns 1, as SDL 1.2 does.
int SDL_SetColors(SDL_Surface* surface, SDL_Color* colors, int first, int count);

// Copies the source rectangle (whole surface when null) to dst at dstrect's corner (the origin
// when null), clipped to both surfaces; dstrect gets the rectangle changed. 0, or -1 when either
// surface is null.
int SDL_BlitSurface(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect);

// Sets the page's canvas to width x height and shows it, in full screen with SDL_FULLSCREEN.
// Returns the screen surface (replacing an earlier one), or null for a depth other than 8.
SDL_Surface* SDL_SetVideoMode(int width, int height, int depth, Uint32 flags);
// Presents the screen surface on the canvas, then waits for the next animation frame. 0, or -1
// when surface is not the screen.
int SDL_Flip(SDL_Surface* screen);

// The page's title, and its icon from an 8-bit surface.
void SDL_WM_SetCaption(const char* title, const char* icon);
void SDL_WM_SetIcon(SDL_Surface* icon, Uint8* mask);

// Takes the oldest waiting event into *event: 1, or 0 when none waits.
int SDL_PollEvent(SDL_Event* event);
// Adds an event at the end of the queue: 0, or -1 when the queue is full.
int SDL_PushEvent(SDL_Event* event);
