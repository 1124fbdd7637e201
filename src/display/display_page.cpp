// display_page.cpp -- the display in the browser: the frame on the page's canvas through the
// palette (page.h, page_library.js).
#include "display/display.h"

#include <cstdlib>
#include <cstring>

#include "platform/web/page.h"

namespace {

// Set by open_display, cleared by close_display.
struct PageDisplay {
    Bitmap*           frame = nullptr;
    std::uint8_t*     rgba = nullptr;   // the frame in the canvas's form: red, green, blue, 255
    std::uint32_t     colors[256] = {}; // each index's 4 bytes in that form
    const char*       error = "";
};
PageDisplay g_page;

std::uint32_t rgba_of(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const std::uint8_t px[4] = {r, g, b, 255};
    std::uint32_t v;
    std::memcpy(&v, px, 4);
    return v;
}

void show_icon()
{
    std::uint32_t icon[16 * 16];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const std::uint8_t* c = display_icon_colors[display_icon_index(x, y)];
            icon[y * 16 + x] = rgba_of(c[0], c[1], c[2]);
        }
    page_icon(reinterpret_cast<const std::uint8_t*>(icon), 16, 16);
}

}  // namespace

int display_init()
{
    return 1;
}

int open_display(const DisplaySettings& settings, Bitmap* frame)
{
    g_page.error = "";
    if (!frame || frame->width != display_width || frame->height != display_height) {
        g_page.error = "the frame is not 800x600";
        return 0;
    }
    auto* rgba = static_cast<std::uint8_t*>(std::malloc(std::size_t(display_width) * display_height * 4));
    if (!rgba) {
        g_page.error = "out of memory";
        return 0;
    }
    std::free(g_page.rgba);
    g_page.rgba = rgba;
    g_page.frame = frame;
    // Black until the first palette is loaded, as a new screen is.
    for (std::uint32_t& c : g_page.colors)
        c = rgba_of(0, 0, 0);
    page_caption(settings.caption);
    show_icon();
    page_video_mode(display_width, display_height, settings.fullscreen ? 1 : 0);
    return 1;
}

const char* display_error()
{
    return g_page.error;
}

void display_set_palette(const Palette& palette)
{
    for (int k = 0; k < 256; ++k)
        g_page.colors[k] = rgba_of(palette.colors[k].red, palette.colors[k].green, palette.colors[k].blue);
}

int present_frame()
{
    if (!g_page.frame)
        return 0;
    const std::uint8_t* in = g_page.frame->pixels;
    std::uint8_t* out = g_page.rgba;
    for (std::size_t i = 0, n = std::size_t(display_width) * display_height; i < n; ++i, out += 4)
        std::memcpy(out, &g_page.colors[in[i]], 4);
    page_present(g_page.rgba, display_width, display_height);
    // As a flip waits for the display's refresh under vertical sync.
    page_next_frame();
    return 0;
}

// The page takes the viewer's keys and clicks itself (the player's controls): none reach the show.
int display_poll_event(DisplayEvent*)
{
    return 0;
}

void close_display()
{
    if (g_page.frame)
        page_video_quit();
    std::free(g_page.rgba);
    g_page = PageDisplay{};
}
