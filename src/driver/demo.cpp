// demo.cpp -- start-up, the main loop and shutdown of the show.
#include "driver/demo.h"

#include <cstring>

#include <SDL.h>

#include "driver/clock.h"
#include "driver/display.h"
#include "image/bitmap.h"
#include "platform/platform.h"

namespace {

// The frame bitmap over the back surface's pixels; made once at start-up.
Bitmap* g_frame = nullptr;

// Start-up failures: one "Error" box with the text.
void report_failure(const char* text)
{
    platform_warning(text, "Error");
}

}  // namespace

int demo_main(int, char**)
{
    // The package, the twelve animations and the soundtrack are loaded here, before any window.

    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        report_failure("SDL initialization failed!");
        return 0;
    }

    const int fullscreen =
        platform_ask_yes_no("Fullscreen?\n", "Fullscreen") == platform_answer_yes ? 1 : 0;

    if (!open_display(fullscreen, display_width, display_height)) {
        report_failure("Video initialization failed!");
        return 0;
    }
    SDL_Surface* back = display_back_surface();
    if (!back || back->pitch != display_width || back->w != display_width ||
        back->h != display_height) {
        report_failure("Can't create the 800x600 8-bit back surface!");
        SDL_Quit();
        return 0;
    }
    g_frame = bitmap_create(display_width, display_height, static_cast<std::uint8_t*>(back->pixels));

    // The soundtrack starts here; the show clock starts right after it.
    clock_start();

    for (;;) {
        if (poll_quit())
            break;
        const float t = static_cast<float>(clock_seconds());
        if (t > 169.95f)
            break;
        std::memset(g_frame->pixels, 0, std::size_t(display_width) * display_height);
        // Schedule row, scene change, fades and the animation are drawn here.
        present_frame();
    }

    SDL_Quit();
    // The audio library is released here, after SDL.
    return 0;
}
