// test_display.cpp -- the display under SDL's dummy driver: surfaces, caption, events.
#include <cstring>

#include <SDL.h>
#include <gtest/gtest.h>

#include "driver/display.h"

namespace {

class Display : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(open_display(0, display_width, display_height), 1);
    }
    void TearDown() override { SDL_Quit(); }
};

void push_key(Uint8 type, SDLKey key)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

void push_quit()
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

}  // namespace

TEST_F(Display, SurfacesAreEightBitWithPitchEqualToWidth)
{
    SDL_Surface* back = display_back_surface();
    SDL_Surface* screen = display_screen_surface();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(back->w, 800);
    EXPECT_EQ(back->h, 600);
    EXPECT_EQ(back->pitch, 800);
    EXPECT_EQ(back->format->BitsPerPixel, 8);
    EXPECT_EQ(screen->format->BitsPerPixel, 8);
    char* title = nullptr;
    SDL_WM_GetCaption(&title, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "Kovalin");
}

TEST_F(Display, PresentCopiesTheBackSurface)
{
    SDL_Surface* back = display_back_surface();
    SDL_Surface* screen = display_screen_surface();
    SDL_Color colors[256] = {};
    for (int k = 0; k < 256; ++k) colors[k] = {Uint8(k), Uint8(255 - k), Uint8(k / 2), 0};
    SDL_SetColors(screen, colors, 0, 256);
    SDL_SetColors(back, colors, 0, 256);
    auto* px = static_cast<Uint8*>(back->pixels);
    for (int i = 0; i < 800 * 600; ++i) px[i] = Uint8(i * 7);
    present_frame();
    SDL_LockSurface(screen);
    for (int y = 0; y < 600; y += 37)
        for (int x = 0; x < 800; x += 13)
            ASSERT_EQ(static_cast<Uint8*>(screen->pixels)[y * screen->pitch + x], px[y * 800 + x]);
    SDL_UnlockSurface(screen);
}

TEST_F(Display, PollQuitReportsEscDownAndQuitAndDrainsTheQueue)
{
    const struct {
        const char* name;
        void (*push)();
        int quit;
    } cases[] = {
        {"nothing", [] {}, 0},
        {"esc down", [] { push_key(SDL_KEYDOWN, SDLK_ESCAPE); }, 1},
        {"esc up", [] { push_key(SDL_KEYUP, SDLK_ESCAPE); }, 0},
        {"other key", [] { push_key(SDL_KEYDOWN, SDLK_SPACE); }, 0},
        {"window closed", [] { push_quit(); }, 1},
        {"quit among others", [] {
             push_key(SDL_KEYDOWN, SDLK_a);
             push_quit();
             push_key(SDL_KEYUP, SDLK_a);
             push_key(SDL_KEYDOWN, SDLK_b);
         }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.push();
        EXPECT_EQ(poll_quit(), c.quit);
        SDL_Event e;
        EXPECT_EQ(SDL_PollEvent(&e), 0) << "the queue was not drained";
        EXPECT_EQ(poll_quit(), 0);
    }
}
