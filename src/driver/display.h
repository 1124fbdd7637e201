// display.h -- the 800x600 8-bit display: back surface, screen surface, events, presenting.
#pragma once
#include <SDL.h>

constexpr int display_width = 800;
constexpr int display_height = 600;
constexpr int display_depth = 8;

// Video mode flags: hardware surface, any format, hardware palette, double buffer; plus full
// screen when asked.
constexpr Uint32 display_window_flags = SDL_HWSURFACE | SDL_ANYFORMAT | SDL_HWPALETTE | SDL_DOUBLEBUF;
constexpr Uint32 display_fullscreen_flags = display_window_flags | SDL_FULLSCREEN;
static_assert(display_window_flags == 0x70000001 && display_fullscreen_flags == 0xF0000001);

// Creates the back surface (width x height, 8 bits, software), sets the caption "Kovalin" and
// the window icon, and sets the video mode. 1 when the video mode gave a screen surface, else 0.
int open_display(int fullscreen, int width, int height);

// Takes every waiting event; 1 if any was an Esc key-down or a quit (window closed), else 0.
int poll_quit();

// Copies the whole back surface onto the screen surface and flips. Returns SDL_Flip's result.
int present_frame();

// The two surfaces (null before open_display).
SDL_Surface* display_back_surface();
SDL_Surface* display_screen_surface();
