// page.h -- what the browser build asks of the page that runs it: JavaScript functions
// (page_library.js) that forward to the hooks the page hands to the module. Only the web platform
// layer and the page's display (display/display_page.cpp) call them.
#pragma once
#include <cstdint>

extern "C" {

// Shows the question with Yes and No buttons and waits for the answer: 1 for Yes, 0 for No.
// The program is suspended meanwhile (the browser keeps running).
int page_ask_yes_no(const char* text, const char* title);

// Shows a message with its title in the page, in place of the show.
void page_warning(const char* text, const char* title);

// Sets the canvas to width x height and shows it: filling the screen (aspect kept) when
// fullscreen is nonzero, else centred at its size, scaled down to fit a smaller window.
void page_video_mode(int width, int height, int fullscreen);

// Puts width x height pixels of 4 bytes (red, green, blue, 255) on the canvas.
void page_present(const std::uint8_t* rgba, int width, int height);

// Waits until the browser's next animation frame. The program is suspended meanwhile. Returns at
// once when the page runs the passes from its own animation frames.
void page_next_frame();

// The page's title, and its icon from width x height pixels of 4 bytes (alpha included).
void page_caption(const char* title);
void page_icon(const std::uint8_t* rgba, int width, int height);

// The show's video is shut: the page leaves full screen.
void page_video_quit();

}  // extern "C"
