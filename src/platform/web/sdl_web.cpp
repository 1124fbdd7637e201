// sdl_web.cpp -- the SDL 1.2 subset of SDL.h in the browser: 8-bit surfaces in memory, the screen
// surface presented on the page's canvas, and the events the page reports.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <emscripten/emscripten.h>

#include "platform/web/page.h"

namespace {

// A surface and what it owns, in one block: the record first, so a surface pointer is the block.
struct SurfaceBlock {
    // The surface record must come first: SDL_FreeSurface receives only the surface pointer and
    // frees it as the whole block, so the format, palette and colours go with it.
    SDL_Surface     surface;
    SDL_PixelFormat format;
    SDL_Palette     palette;
    // calloc zeroes these 256 entries, so a new surface's palette starts all black until
    // SDL_SetColors fills it.
    SDL_Color       colors[256];
};

// Events reported by the page and not yet taken.
constexpr int event_capacity = 64;

// Set by SDL_SetVideoMode; the RGBA picture the screen is converted into for the canvas.
struct VideoState {
    // The only surface SDL_Flip accepts; rgba is its width x height x 4 byte picture for the
    // canvas, replaced together with it.
    SDL_Surface* screen = nullptr;
    std::uint8_t* rgba = nullptr;
    // A ring of waiting events: event_first is the oldest's slot and the n-th waiting event sits
    // at (event_first + n) % event_capacity.
    SDL_Event     events[event_capacity];
    int           event_first = 0;
    int           event_count = 0;
    // Kept as a string so the pointer SDL_GetError hands out stays readable until the next failure
    // or SDL_Quit.
    std::string   error;
};
VideoState g_video;

// Returns -1 so the int-returning calls can report and fail in one statement; the
// pointer-returning ones call it and return null themselves.
int fail(const char* why)
{
    g_video.error = why;
    return -1;
}

SDL_Surface* make_surface(Uint32 flags, int width, int height)
{
    // Width is capped at 0xFFFF because the pitch equals the width and is stored as a Uint16.
    if (width <= 0 || height <= 0 || width > 0xFFFF) {
        fail("surface size out of range");
        return nullptr;
    }
    auto* block = static_cast<SurfaceBlock*>(std::calloc(1, sizeof(SurfaceBlock)));
    // One byte per pixel, zeroed, so every pixel starts at palette index 0.
    auto* pixels = static_cast<Uint8*>(std::calloc(std::size_t(width) * height, 1));
    if (!block || !pixels) {
        std::free(block);
        std::free(pixels);
        fail("out of memory");
        return nullptr;
    }
    block->palette = SDL_Palette{256, block->colors};
    block->format = SDL_PixelFormat{&block->palette, 8, 1};
    // Rows are packed: pitch equals width.
    block->surface = SDL_Surface{flags, &block->format, width, height, Uint16(width), pixels};
    return &block->surface;
}

// The surface's pixels through its palette, as the canvas takes them.
void to_rgba(const SDL_Surface* s, std::uint8_t* out)
{
    // Each palette entry is packed once into four bytes (alpha 255), so each pixel below costs one
    // 4-byte copy.
    std::uint32_t lut[256];
    for (int k = 0; k < 256; ++k) {
        const SDL_Color& c = s->format->palette->colors[k];
        const std::uint8_t px[4] = {c.r, c.g, c.b, 255};
        std::memcpy(&lut[k], px, 4);
    }
    const auto* in = static_cast<const Uint8*>(s->pixels);
    // The source advances by pitch per row; the output is packed at width x 4 bytes per row.
    for (int y = 0; y < s->h; ++y, in += s->pitch)
        for (int x = 0; x < s->w; ++x, out += 4)
            std::memcpy(out, &lut[in[x]], 4);
}

}  // namespace

int SDL_Init(Uint32)
{
    return 0;
}

void SDL_Quit()
{
    // The page leaves full screen only if a video mode was set.
    if (g_video.screen)
        page_video_quit();
    SDL_FreeSurface(g_video.screen);
    std::free(g_video.rgba);
    // Resetting also empties the event queue and clears the error text.
    g_video = VideoState{};
}

const char* SDL_GetError()
{
    return g_video.error.c_str();
}

SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32, Uint32,
                                  Uint32, Uint32)
{
    if (depth != 8) {
        fail("only 8-bit surfaces exist here");
        return nullptr;
    }
    return make_surface(flags, width, height);
}

void SDL_FreeSurface(SDL_Surface* surface)
{
    if (!surface)
        return;
    // Forgetting the screen makes a later SDL_Flip on this pointer fail instead of touching freed
    // memory.
    if (surface == g_video.screen)
        g_video.screen = nullptr;
    std::free(surface->pixels);
    std::free(surface);   // the block starts with the surface
}

int SDL_LockSurface(SDL_Surface*)
{
    return 0;
}

void SDL_UnlockSurface(SDL_Surface*) {}

int SDL_SetColors(SDL_Surface* surface, SDL_Color* colors, int first, int count)
{
    if (!surface || !colors)
        return 0;
    // The range is clipped to the 256 entries while colours stay matched by k - first: first = -2,
    // count = 5 sets entries 0..2 from colors[2..4].
    for (int k = std::max(first, 0); k < std::min(first + count, 256); ++k)
        surface->format->palette->colors[k] = colors[k - first];
    return 1;
}

int SDL_BlitSurface(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect)
{
    if (!src || !dst)
        return fail("blit from or to no surface");
    int sx = 0, sy = 0, w = src->w, h = src->h;
    if (srcrect) {
        sx = srcrect->x;
        sy = srcrect->y;
        w = srcrect->w;
        h = srcrect->h;
    }
    int dx = dstrect ? dstrect->x : 0, dy = dstrect ? dstrect->y : 0;
    // Clip to the source, then to the destination, moving both corners together.
    if (sx < 0) { w += sx; dx -= sx; sx = 0; }
    if (sy < 0) { h += sy; dy -= sy; sy = 0; }
    w = std::min(w, src->w - sx);
    h = std::min(h, src->h - sy);
    if (dx < 0) { w += dx; sx -= dx; dx = 0; }
    if (dy < 0) { h += dy; sy -= dy; dy = 0; }
    w = std::min(w, dst->w - dx);
    h = std::min(h, dst->h - dy);
    // A rectangle clipped to nothing becomes 0 x 0, so dstrect reports an empty change and no row
    // is copied.
    if (w <= 0 || h <= 0)
        w = h = 0;
    if (dstrect)
        *dstrect = SDL_Rect{Sint16(dx), Sint16(dy), Uint16(w), Uint16(h)};
    // Indices are copied unchanged, one row at a time; no palette conversion takes place.
    for (int j = 0; j < h; ++j)
        std::memmove(static_cast<Uint8*>(dst->pixels) + (dy + j) * dst->pitch + dx,
                     static_cast<const Uint8*>(src->pixels) + (sy + j) * src->pitch + sx, w);
    return 0;
}

SDL_Surface* SDL_SetVideoMode(int width, int height, int depth, Uint32 flags)
{
    if (depth != 8) {
        fail("only 8-bit video modes exist here");
        return nullptr;
    }
    // Both new buffers are made before the old ones are freed, so a failure leaves the previous
    // mode in place.
    SDL_Surface* screen = make_surface(flags, width, height);
    auto* rgba = static_cast<std::uint8_t*>(std::malloc(std::size_t(width) * height * 4));
    if (!screen || !rgba) {
        SDL_FreeSurface(screen);
        std::free(rgba);
        fail("out of memory");
        return nullptr;
    }
    SDL_FreeSurface(g_video.screen);
    std::free(g_video.rgba);
    g_video.screen = screen;
    g_video.rgba = rgba;
    page_video_mode(width, height, (flags & SDL_FULLSCREEN) ? 1 : 0);
    return screen;
}

int SDL_Flip(SDL_Surface* screen)
{
    // Only the screen can be flipped, because g_video.rgba is sized for it alone.
    if (!screen || screen != g_video.screen)
        return fail("flip of a surface that is not the screen");
    to_rgba(screen, g_video.rgba);
    page_present(g_video.rgba, screen->w, screen->h);
    page_next_frame();
    return 0;
}

void SDL_WM_SetCaption(const char* title, const char*)
{
    if (title)
        page_caption(title);
}

void SDL_WM_SetIcon(SDL_Surface* icon, Uint8*)
{
    if (!icon)
        return;
    // A temporary picture, freed once page_icon returns; if it cannot be allocated, the icon is
    // left unchanged.
    auto* rgba = static_cast<std::uint8_t*>(std::malloc(std::size_t(icon->w) * icon->h * 4));
    if (!rgba)
        return;
    to_rgba(icon, rgba);
    page_icon(rgba, icon->w, icon->h);
    std::free(rgba);
}

int SDL_PollEvent(SDL_Event* event)
{
    if (g_video.event_count == 0)
        return 0;
    // With a null event the oldest event is still taken and dropped.
    if (event)
        *event = g_video.events[g_video.event_first];
    g_video.event_first = (g_video.event_first + 1) % event_capacity;
    --g_video.event_count;
    return 1;
}

int SDL_PushEvent(SDL_Event* event)
{
    // When the queue is full the new event is dropped.
    if (g_video.event_count == event_capacity)
        return fail("event queue full");
    g_video.events[(g_video.event_first + g_video.event_count) % event_capacity] = *event;
    ++g_video.event_count;
    return 0;
}

// The page reports what the show listens to.
extern "C" {

EMSCRIPTEN_KEEPALIVE void sdl_web_key_down(int sym)
{
    // Zero-initialised, so every field other than those set below is 0; sym is cast as the page
    // passes it.
    SDL_Event e{};
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    SDL_PushEvent(&e);
}

// Like a key-down, the quit event is lost if the queue is full.
EMSCRIPTEN_KEEPALIVE void sdl_web_quit()
{
    SDL_Event e{};
    e.quit.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

}  // extern "C"
