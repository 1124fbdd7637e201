// display.cpp -- the part of the display that is the same over every backend.
#include "display/display.h"

int poll_quit()
{
    int quit = 0;
    DisplayEvent e;
    while (display_poll_event(&e))
        if (e.type == display_event_quit || (e.type == display_event_key_down && e.key == display_key_escape))
            quit = 1;
    return quit;
}
