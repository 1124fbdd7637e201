// main_web.cpp -- the browser build's entries, called by the page: the show, a still of one moment
// as the offline renderer draws it, and the show clock for the page's title.
#include <emscripten/emscripten.h>

#include "display/display.h"
#include "driver/demo.h"
#include "platform/platform.h"
#include "show/clock.h"
#include "show/pass_run.h"
#include "show/show.h"

extern "C" {

// The show, as the desktop program plays it. The page's media are kvl.dat and kvl.mp3 in the
// working folder. Returns 0 when the show has ended, on every path.
EMSCRIPTEN_KEEPALIVE int kvl_play()
{
    return demo_main(0, nullptr);
}

// Draws on the canvas what the show displays at show time t, after the passes of a 60-a-second
// run before it, left undrawn -- the still of the offline renderer. 1 when drawn; 0 when t is not
// a show time or the package cannot be used, with the message on the page.
EMSCRIPTEN_KEEPALIVE int kvl_still(double t, const char* package_path)
{
    const float time = static_cast<float>(t);
    if (!(time >= 0.0f && time <= show_end_time)) {
        platform_warning("The still's time must be a show time from 0 to 169.95 seconds.", "Error");
        return 0;
    }
    static ShowState show;
    ShowSettings settings;
    settings.package = package_path;
    ShowError error;
    if (!show_open(&show, settings, &error) || !show_open_display(&show, DisplaySettings{}, &error)) {
        platform_warning(error.message.c_str(), "Error");
        return 0;
    }
    PassRun run;
    pass_run_start(&run, &show, still_pass_rate, false);
    pass_run_to(&run, time);
    present_frame();
    return 1;
}

// Seconds of show time; meaningful once the show has started its clock, which it does before
// its first pass presents anything.
EMSCRIPTEN_KEEPALIVE double kvl_show_seconds()
{
    return clock_seconds();
}

}  // extern "C"
