// test_no_alloc.cpp -- the show's loop allocates nothing: every pass of a whole show, with its
// scene changes, fades, drawing (in bands with the helper threads, as the show draws),
// presenting and the picture loader running beside it, runs under a counting C allocator. SDL
// allocates only after a palette load (the compatibility library copies the colours and updates
// the screen in SDL_SetColors, and the next blit rebuilds its colour map); its calls are counted
// apart.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include <dlfcn.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include "anim/render.h"
#include "display/display.h"
#include "fixtures.h"
#include "show/show.h"
#include "generated_show.h"

#ifndef __SANITIZE_ADDRESS__
// Every allocation of the process goes through these, SDL's and the C++ library's included
// (operator new takes its memory from malloc). While counting is on they count, apart for the
// calls made inside SDL, and remember where the first few others came from.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void  __libc_free(void*);
}

namespace {
std::atomic<bool> g_counting{false};
std::atomic<int>  g_sdl_depth{0};
std::atomic<long> g_allocations{0};
std::atomic<long> g_sdl_allocations{0};
std::atomic<bool> g_palette_loaded{false};
constexpr int callers_kept = 8;
void* g_callers[callers_kept];

void count(void* caller)
{
    if (!g_counting.load(std::memory_order_relaxed))
        return;
    if (g_sdl_depth.load(std::memory_order_relaxed) > 0) {
        ++g_sdl_allocations;
        return;
    }
    const long n = g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (n < callers_kept)
        g_callers[n] = caller;
}

// Marks the time spent inside one of SDL's entry points.
struct InSdl {
    InSdl() { ++g_sdl_depth; }
    ~InSdl() { --g_sdl_depth; }
};

template <typename F>
F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" {
void* malloc(std::size_t n)
{
    count(__builtin_return_address(0));
    return __libc_malloc(n);
}
void* calloc(std::size_t k, std::size_t n)
{
    count(__builtin_return_address(0));
    return __libc_calloc(k, n);
}
void* realloc(void* p, std::size_t n)
{
    count(__builtin_return_address(0));
    return __libc_realloc(p, n);
}
void* memalign(std::size_t a, std::size_t n)
{
    count(__builtin_return_address(0));
    return __libc_memalign(a, n);
}
void* aligned_alloc(std::size_t a, std::size_t n)
{
    count(__builtin_return_address(0));
    return __libc_memalign(a, n);
}
int posix_memalign(void** p, std::size_t a, std::size_t n)
{
    count(__builtin_return_address(0));
    *p = __libc_memalign(a, n);
    return *p ? 0 : 12;   // ENOMEM
}
void free(void* p)
{
    __libc_free(p);
}

// SDL's entry points that the loop uses stand in front of the library's own, so that what SDL
// allocates is told from what the show allocates.
int SDL_SetColors(SDL_Surface* surface, SDL_Color* colors, int first, int n)
{
    static const auto f = real<int (*)(SDL_Surface*, SDL_Color*, int, int)>("SDL_SetColors");
    InSdl in;
    g_palette_loaded = true;
    return f(surface, colors, first, n);
}
int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* src_rect, SDL_Surface* dst, SDL_Rect* dst_rect)
{
    static const auto f = real<int (*)(SDL_Surface*, SDL_Rect*, SDL_Surface*, SDL_Rect*)>("SDL_UpperBlit");
    InSdl in;
    return f(src, src_rect, dst, dst_rect);
}
int SDL_Flip(SDL_Surface* screen)
{
    static const auto f = real<int (*)(SDL_Surface*)>("SDL_Flip");
    InSdl in;
    return f(screen);
}
int SDL_PollEvent(SDL_Event* event)
{
    static const auto f = real<int (*)(SDL_Event*)>("SDL_PollEvent");
    InSdl in;
    return f(event);
}
}

namespace {
std::string callers()
{
    std::ostringstream out;
    const long n = std::min<long>(g_allocations.load(), callers_kept);
    for (long k = 0; k < n; ++k) {
        Dl_info info{};
        out << "\n  from " << g_callers[k];
        if (dladdr(g_callers[k], &info))
            out << " " << (info.dli_sname ? info.dli_sname : "?") << " in " << (info.dli_fname ? info.dli_fname : "?");
    }
    return out.str();
}
} // namespace
#endif

TEST(NoAllocation, AWholeShowOfPassesAllocatesNothing)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's allocator cannot be counted from here";
#else
    // Loaded as the show loads: its pictures are decoded by the loader thread while the passes
    // run, which must not allocate either.
    const std::string path = open_fixture_package(show_entries());
    ShowState show;
    ShowSettings settings;
    settings.package = path.c_str();
    settings.live = true;
    ShowError error;
    ASSERT_EQ(show_open(&show, settings, &error), 1) << error.message;
    ASSERT_EQ(show_open_display(&show, DisplaySettings{}, &error), 1) << error.message;

    // The passes of a show played at 20 passes per second: every row, the twelve scene changes
    // and all four fade windows. The first pass is left out of the count, as SDL sets up its
    // presenting on the first flip. A pass that loads no palette, after one that loaded none,
    // must not allocate even inside SDL.
    int passes = 0, quiet_passes = 0, quiet_passes_allocating = 0;
    bool loaded_before = true;
    for (int k = 0;; ++k) {
        const float t = static_cast<float>(k / 20.0);
        if (t > show_end_time)
            break;
        g_counting = k > 0;
        g_palette_loaded = false;
        const long sdl_before = g_sdl_allocations.load();
        if (poll_quit())
            break;
        show_pass(&show, t);
        present_frame();
        ++passes;
        if (k > 0 && !g_palette_loaded && !loaded_before) {
            ++quiet_passes;
            quiet_passes_allocating += g_sdl_allocations.load() != sdl_before;
        }
        loaded_before = g_palette_loaded;
    }
    g_counting = false;
    render_stop_helpers();
    show_close(&show);
    EXPECT_EQ(passes, 3400);
    EXPECT_EQ(g_allocations.load(), 0) << "allocations in the loop outside SDL" << callers();
    EXPECT_GT(quiet_passes, 3000);
    EXPECT_EQ(quiet_passes_allocating, 0) << "of " << quiet_passes << " passes without a palette load";
    RecordProperty("sdl_allocations", std::to_string(g_sdl_allocations.load()));
    std::printf("allocations inside SDL after palette loads: %ld\n", g_sdl_allocations.load());
#endif
}

// The generated show's scenes are large enough to be drawn in bands by the helper threads: a pass
// every quarter second over the whole show, each drawn twice (the first drawing of a scene wakes
// no helper), with the allocator counting from the first pass on.
TEST(NoAllocation, PassesDrawnInBandsAllocateNothing)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's allocator cannot be counted from here";
#else
    if (generated_show_package().empty())
        GTEST_SKIP() << "no generated show";
    ShowState show;
    ShowError error;
    ASSERT_EQ(open_generated_show(&show, &error), 1) << error.message;
    ASSERT_EQ(show_open_display(&show, DisplaySettings{}, &error), 1) << error.message;
    if (render_start_helpers() == 0) {
        show_close(&show);
        GTEST_SKIP() << "no helper thread on this machine";
    }
    show_pass(&show, 0.0f);
    present_frame();
    g_counting = true;
    int passes = 0;
    for (float t = 0.0f; t <= show_end_time; t += 0.25f) {
        show_pass(&show, t);
        show_pass(&show, t);
        ++passes;
    }
    g_counting = false;
    render_stop_helpers();
    show_close(&show);
    EXPECT_GT(passes, 600);
    EXPECT_EQ(g_allocations.load(), 0) << "allocations while drawing" << callers();
#endif
}
