// display.h -- what the show and its front ends need of a display: open it over the show's frame,
// load the palette, present the frame, take the keys and the quit, close it. Three backends
// implement it, one file each, and a program links exactly one: display_sdl.cpp (SDL 1.2, the
// desktop program and kvl-play), display_page.cpp (the browser page) and display_memory.cpp
// (no screen at all: kvl-render and the tests).
#pragma once
#include <cstdint>

#include "image/bitmap.h"

constexpr int display_width = 800;
constexpr int display_height = 600;
constexpr int display_depth = 8;

// The keys a front end acts on; every other key arrives as display_key_other.
enum DisplayKey {
    display_key_other = 0,
    display_key_escape,
    display_key_space,
    display_key_left,
    display_key_right,
    display_key_page_up,
    display_key_page_down,
    display_key_home,
    display_key_tab,
};

// Modifier flags of a key-down.
constexpr int display_mod_shift = 1;

enum DisplayEventType {
    display_event_key_down = 1,
    display_event_quit,     // the window was closed (or, in the page, full screen was left)
    display_event_expose,   // the window's picture was lost and should be presented again
};

struct DisplayEvent {
    DisplayEventType type;
    DisplayKey       key;         // key-downs only
    int              modifiers;   // key-downs only: display_mod_* flags
};

struct DisplaySettings {
    int         fullscreen = 0;
    const char* caption = "Kovalin";   // the window's title
    int         key_repeat = 0;        // a key held down repeats its key-down
};

// The show's window icon, 16x16: '#' is the frame, 'K' the letter, '.' the tile; drawn with
// display_icon_colors (red, green, blue) at 0 for '.', 1 for '#' and 2 for 'K'.
inline constexpr const char* display_icon_rows[16] = {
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
inline constexpr std::uint8_t display_icon_colors[3][3] = {{20, 28, 64}, {200, 210, 230}, {240, 190, 40}};

// The colour index of icon pixel (x, y).
constexpr int display_icon_index(int x, int y)
{
    return display_icon_rows[y][x] == '#' ? 1 : display_icon_rows[y][x] == 'K' ? 2 : 0;
}

// Starts the display system, before anything asks the viewer a question. 1, or 0 with the reason
// in display_error. close_display undoes it.
int display_init();

// Opens the display_width x display_height 8-bit display with the settings' caption and the
// show's icon, full screen or in a window, over frame: frame's pixels (display_width x
// display_height, rows without gaps) are what present_frame shows; the display keeps no copy
// between them and the screen. The frame stays the caller's and must outlive the display. Needs
// display_init. 1, or 0 with the reason in display_error.
int open_display(const DisplaySettings& settings, Bitmap* frame);

// Why the last display_init or open_display returned 0; empty when nothing failed.
const char* display_error();

// Loads the 256 colours that the frame's indices stand for from here on. Only red, green and
// blue are read.
void display_set_palette(const Palette& palette);

// Shows the frame as it is now, through the palette last loaded. Where the display waits for its
// refresh (vertical sync, the browser's next frame) it returns after that wait. 0 when shown;
// no caller looks.
int present_frame();

// Takes the oldest waiting event that a front end acts on into *event: 1, or 0 when none is left.
// Events of other kinds are taken and dropped on the way.
int display_poll_event(DisplayEvent* event);

// Takes every waiting event; 1 if any was an Esc key-down or a quit, else 0. The queue is always
// drained, also after a quit has been seen.
int poll_quit();

// Closes the display (leaving full screen) and ends the display system; nothing to do when
// display_init never succeeded. The frame is untouched.
void close_display();
