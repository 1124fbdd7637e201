// display_memory.h -- the memory display's record of what it was asked to show, for the tests and
// kvl-render, which link it in place of a screen. It shows nothing, has no events, and fails only
// for a frame that is not 800x600; it keeps a copy of the last presented frame and the palettes.
#pragma once
#include <cstdint>

#include "display/display.h"

// What the memory display has been asked; reset by display_init, open_display and close_display.
struct DisplayMemoryRecord {
    int            open;               // 1 between open_display and close_display
    DisplaySettings settings;          // as open_display took them
    int            presents;           // present_frame calls since open_display
    const std::uint8_t* presented;     // the frame as the last present showed it (display_width x
                                       // display_height bytes); null before the first present
    Palette        presented_palette;  // the palette it was shown through
    Palette        palette;            // the palette loaded last
};

// The record as it stands.
const DisplayMemoryRecord& display_memory_record();
