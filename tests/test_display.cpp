// test_display.cpp -- the SDL display under SDL's dummy driver: the frame presented through the
// palette, the caption, and SDL's events as the display's own.
#include <cstring>

#include <SDL.h>
#include <gtest/gtest.h>

#include "display/display.h"

namespace {

// Each test initialises the display, makes a full-size frame and opens the window on it with a
// caption.
class Display : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(display_init(), 1) << display_error();
        frame = bitmap_create(display_width, display_height, nullptr);
        DisplaySettings settings;
        settings.caption = "kvl-play: show.dat";
        ASSERT_EQ(open_display(settings, frame), 1) << display_error();
    }
    void TearDown() override
    {
        // The display is closed before the frame it was opened on is freed.
        close_display();
        bitmap_free(frame);
    }

    Bitmap* frame = nullptr;
};

// Builds a zeroed key event. It sets both e.type and e.key.type, and state agrees with the type,
// then queues it.
void push_key(Uint8 type, SDLKey key, SDLMod mod = KMOD_NONE)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

// Queues an event that carries no payload.
void push(Uint8 type)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

// Colours depend on seed and wrap as bytes: for seed 3 and k = 100, red is 300 mod 256 = 44.
Palette palette_of(int seed)
{
    Palette p{};
    for (int k = 0; k < 256; ++k)
        p.colors[k] = {std::uint8_t(k * seed), std::uint8_t(255 - k), std::uint8_t(k / 2 + seed), 0};
    return p;
}

}  // namespace

TEST_F(Display, ScreenIsAnEightBitWindowWithTheCaption)
{
    // The screen surface here is the one open_display set up.
    SDL_Surface* screen = SDL_GetVideoSurface();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->w, 800);
    EXPECT_EQ(screen->h, 600);
    EXPECT_EQ(screen->format->BitsPerPixel, 8);
    char* title = nullptr;
    SDL_WM_GetCaption(&title, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "kvl-play: show.dat");
}

// The frame goes to the screen index for index, through the palette last loaded: the palette is
// in both surfaces, or the blit would have mapped the indices to the nearest colours of another.
TEST_F(Display, PresentShowsTheFrameInThePaletteLastLoaded)
{
    // i * 7 wraps modulo 256, so every index value appears in the frame.
    for (int i = 0; i < 800 * 600; ++i) frame->pixels[i] = std::uint8_t(i * 7);
    // A second seed checks that a later present picks up the newly loaded palette rather than
    // keeping the first.
    for (const int seed : {1, 3}) {
        SCOPED_TRACE(seed);
        const Palette p = palette_of(seed);
        display_set_palette(p);
        present_frame();
        SDL_Surface* screen = SDL_GetVideoSurface();
        const SDL_Color* loaded = screen->format->palette->colors;
        for (int k = 0; k < 256; ++k) {
            ASSERT_EQ(loaded[k].r, p.colors[k].red) << k;
            ASSERT_EQ(loaded[k].g, p.colors[k].green) << k;
            ASSERT_EQ(loaded[k].b, p.colors[k].blue) << k;
        }
        SDL_LockSurface(screen);
        // Samples every 7th row and 3rd column, using pitch because screen rows may be wider than
        // 800 bytes.
        for (int y = 0; y < 600; y += 7)
            for (int x = 0; x < 800; x += 3)
                ASSERT_EQ(static_cast<Uint8*>(screen->pixels)[y * screen->pitch + x], frame->pixels[y * 800 + x]);
        SDL_UnlockSurface(screen);
    }
}

TEST_F(Display, SdlEventsArriveAsTheDisplaysOwn)
{
    // Key and modifiers are checked only for key-down cases. Left and right shift both map to
    // display_mod_shift, and Ctrl on another key reports no modifiers.
    const struct { const char* name; void (*push)(); DisplayEventType type; DisplayKey key; int modifiers; } cases[] = {
        {"esc down", [] { push_key(SDL_KEYDOWN, SDLK_ESCAPE); }, display_event_key_down, display_key_escape, 0},
        {"space", [] { push_key(SDL_KEYDOWN, SDLK_SPACE); }, display_event_key_down, display_key_space, 0},
        {"shift left", [] { push_key(SDL_KEYDOWN, SDLK_LEFT, KMOD_LSHIFT); }, display_event_key_down, display_key_left,
         display_mod_shift},
        {"right shift right", [] { push_key(SDL_KEYDOWN, SDLK_RIGHT, KMOD_RSHIFT); }, display_event_key_down,
         display_key_right, display_mod_shift},
        {"page up", [] { push_key(SDL_KEYDOWN, SDLK_PAGEUP); }, display_event_key_down, display_key_page_up, 0},
        {"page down", [] { push_key(SDL_KEYDOWN, SDLK_PAGEDOWN); }, display_event_key_down, display_key_page_down, 0},
        {"home", [] { push_key(SDL_KEYDOWN, SDLK_HOME); }, display_event_key_down, display_key_home, 0},
        {"tab", [] { push_key(SDL_KEYDOWN, SDLK_TAB); }, display_event_key_down, display_key_tab, 0},
        {"another key", [] { push_key(SDL_KEYDOWN, SDLK_a, KMOD_LCTRL); }, display_event_key_down, display_key_other, 0},
        {"window closed", [] { push(SDL_QUIT); }, display_event_quit, display_key_other, 0},
        {"window exposed", [] { push(SDL_VIDEOEXPOSE); }, display_event_expose, display_key_other, 0},
        {"after a key-up", [] {
             push_key(SDL_KEYUP, SDLK_ESCAPE);
             push_key(SDL_KEYDOWN, SDLK_HOME);
         }, display_event_key_down, display_key_home, 0},
    };
    DisplayEvent e;
    // Drains any events left from opening the window, so each case sees only what it pushed.
    while (display_poll_event(&e)) {}
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.push();
        ASSERT_EQ(display_poll_event(&e), 1);
        EXPECT_EQ(e.type, c.type);
        if (c.type == display_event_key_down) {
            EXPECT_EQ(e.key, c.key);
            EXPECT_EQ(e.modifiers, c.modifiers);
        }
        // After each case nothing is left for the display. In "after a key-up", the key-up was
        // skipped to reach the Home press.
        EXPECT_EQ(display_poll_event(&e), 0);
    }
    push_key(SDL_KEYUP, SDLK_ESCAPE);
    // A lone key-up yields no display event.
    EXPECT_EQ(display_poll_event(&e), 0) << "a key-up is no event of the display's";
}

TEST_F(Display, PollQuitReportsEscDownAndQuitAndDrainsTheQueue)
{
    // poll_quit reports 1 for Esc pressed or a window close, and it empties the whole queue
    // whatever it finds.
    const struct {
        const char* name;
        void (*push)();
        int quit;
    } cases[] = {
        {"nothing", [] {}, 0},
        {"esc down", [] { push_key(SDL_KEYDOWN, SDLK_ESCAPE); }, 1},
        {"esc up", [] { push_key(SDL_KEYUP, SDLK_ESCAPE); }, 0},
        {"other key", [] { push_key(SDL_KEYDOWN, SDLK_SPACE); }, 0},
        {"window closed", [] { push(SDL_QUIT); }, 1},
        {"quit among others", [] {
             // The quit sits between other events, and all four must be consumed.
             push_key(SDL_KEYDOWN, SDLK_a);
             push(SDL_QUIT);
             push_key(SDL_KEYUP, SDLK_a);
             push_key(SDL_KEYDOWN, SDLK_b);
         }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.push();
        EXPECT_EQ(poll_quit(), c.quit);
        SDL_Event e;
        // SDL_PollEvent returning 0 means the queue is empty.
        EXPECT_EQ(SDL_PollEvent(&e), 0) << "the queue was not drained";
        // A second call returns 0, so a quit is reported only once.
        EXPECT_EQ(poll_quit(), 0);
    }
}
