// display_memory.cpp -- the display in memory: nothing on a screen, a record of what was shown.
#include "display/display_memory.h"

#include <cstdlib>
#include <cstring>


namespace {

constexpr std::size_t frame_size = std::size_t(display_width) * display_height;

// The record, the frame opened over and the copy of the last presented frame (allocated by
// open_display, so that presenting allocates nothing). The frame's pixels are what the display
// shows; a present copies them, as a screen would take them.
struct MemoryDisplay {
    DisplayMemoryRecord record{};
    Bitmap*             frame = nullptr;
    std::uint8_t*       copy = nullptr;
};
MemoryDisplay g_memory;
const char*   g_error = "";

}  // namespace

int display_init()
{
    close_display();
    return 1;
}

int open_display(const DisplaySettings& settings, Bitmap* frame)
{
    g_error = "";
    if (!frame || frame->width != display_width || frame->height != display_height) {
        g_error = "the frame is not 800x600";
        return 0;
    }
    std::free(g_memory.copy);
    g_memory.copy = static_cast<std::uint8_t*>(std::malloc(frame_size));
    if (!g_memory.copy) {
        g_error = "out of memory";
        return 0;
    }
    g_memory.frame = frame;
    g_memory.record = DisplayMemoryRecord{};
    g_memory.record.open = 1;
    g_memory.record.settings = settings;
    return 1;
}

const char* display_error()
{
    return g_error;
}

void display_set_palette(const Palette& palette)
{
    g_memory.record.palette = palette;
}

int present_frame()
{
    if (!g_memory.record.open)
        return 0;
    std::memcpy(g_memory.copy, g_memory.frame->pixels, frame_size);
    g_memory.record.presented = g_memory.copy;
    g_memory.record.presented_palette = g_memory.record.palette;
    ++g_memory.record.presents;
    return 0;
}

// No window, no events.
int display_poll_event(DisplayEvent*)
{
    return 0;
}

void close_display()
{
    std::free(g_memory.copy);
    g_memory = MemoryDisplay{};
}

const DisplayMemoryRecord& display_memory_record()
{
    return g_memory.record;
}
