// demo.cpp -- start-up, the main loop and shutdown of the show.
#include "driver/demo.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#ifndef KVL_SINGLE_THREAD
#include <new>
#include <system_error>
#include <thread>
#endif

#include <SDL.h>

#include "anim/render.h"
#include "driver/clock.h"
#include "driver/display.h"
#include "driver/fade.h"
#include "driver/schedule.h"
#include "driver/start_help.h"
#include "package/package.h"
#include "platform/platform.h"
#include "sound/music.h"

namespace {

// The live show's picture loader: a thread that decodes the pictures of animations read through,
// one animation after the other in schedule order, and the flags that tell a pass whether an
// animation's pictures are there. Every flag is up unless show_load_live is loading.
struct Loader {
    std::atomic<bool> ready[show_animation_count];
    std::atomic<bool> stop{false};
    FILE*             stream = nullptr;
#ifndef KVL_SINGLE_THREAD
    std::thread*      thread = nullptr;
#endif
    // The stream's buffer: with one of its own, reading allocates nothing.
    char              buffer[1 << 16];

    Loader()
    {
        for (std::atomic<bool>& r : ready)
            r.store(true, std::memory_order_relaxed);
    }
    ~Loader() { finish(true); }

    // Decodes the pictures of show's animations from `first` on, raising each one's flag. On the
    // loader thread, the first animation, which the first pass waits for, is decoded at the
    // program's priority and the others at a lower one, so that on a busy processor they do not
    // hold up the start-up.
    void decode(ShowState* show, int first, bool on_thread)
    {
        for (int i = first; i < show_animation_count && !stop.load(std::memory_order_relaxed); ++i) {
            if (on_thread && i == first + 1)
                platform_lower_thread_priority();
            animation_decode_pictures(show->animations[i], stream, &stop);
            ready[i].store(true, std::memory_order_release);
            ready[i].notify_all();
        }
    }

    // Ends the loading, at once when abandon is true, else once every picture is decoded.
    void finish(bool abandon)
    {
        stop.store(abandon, std::memory_order_relaxed);
#ifndef KVL_SINGLE_THREAD
        if (thread) {
            thread->join();
            delete thread;
            thread = nullptr;
        }
#endif
        if (stream)
            std::fclose(stream);
        stream = nullptr;
        stop.store(false, std::memory_order_relaxed);
        // An object whose picture was not decoded has an empty outline and draws nothing.
        for (std::atomic<bool>& r : ready)
            r.store(true, std::memory_order_release);
    }
};

Loader g_loader;

// Opens the package and reads the twelve animations, their pictures decoded or read through.
int load_show(ShowState* show, const char* package_path, std::string* error, bool decode)
{
    if (!package_open(package_path)) {
        // A missing file says just that; a damaged one also says what is wrong with it.
        const std::string why = package_error();
        *error = std::string("Can't open ") + package_path +
                 (why.empty() || why == "file not found" ? "" : " (" + why + ")") + "!";
        return 0;
    }
    for (int i = 0; i < show_animation_count; ++i) {
        show->animations[i] = decode ? load_animation(show_animation_names[i])
                                     : load_animation_through(show_animation_names[i]);
        if (!show->animations[i]) {
            *error = std::string("Can't load ") + show_animation_names[i] + " (" +
                     animation_error() + ")!";
            return 0;
        }
    }
    return 1;
}

}  // namespace

int show_load(ShowState* show, const char* package_path, std::string* error)
{
    return load_show(show, package_path, error, true);
}

int show_load_live(ShowState* show, const char* package_path, std::string* error)
{
    if (!load_show(show, package_path, error, false))
        return 0;
    Loader& l = g_loader;
    l.finish(true);
    l.stream = std::fopen(package_path, "rb");
    if (!l.stream || std::setvbuf(l.stream, l.buffer, _IOFBF, sizeof l.buffer) != 0) {
        *error = std::string("Can't open ") + package_path + "!";
        return 0;
    }
    for (std::atomic<bool>& r : l.ready)
        r.store(false, std::memory_order_relaxed);
#ifndef KVL_SINGLE_THREAD
    try {
        l.thread = new std::thread([show] { g_loader.decode(show, 0, true); });
        return 1;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
#endif
    l.decode(show, 0, false);
    return 1;
}

void show_stop_loading()
{
    g_loader.finish(true);
}

void show_finish_loading()
{
    g_loader.finish(false);
}

int show_attach_frame(ShowState* show, std::string* error)
{
    SDL_Surface* back = display_back_surface();
    if (!back || back->w != display_width || back->h != display_height ||
        back->pitch != display_width || back->format->BitsPerPixel != 8) {
        *error = "Can't create the 800x600 8-bit back surface!";
        return 0;
    }
    show->frame = bitmap_create(display_width, display_height, static_cast<std::uint8_t*>(back->pixels));
    return 1;
}

float show_pass_undrawn(ShowState* show, float t)
{
    const int found = schedule_find_row(t);
    if (found >= 0)
        show->row = found;
    const int index = show_schedule[show->row].animation;
    Animation* current = show->animations[index];

    std::memset(show->frame->pixels, 0, std::size_t(display_width) * display_height);

    // Scene change: the cleared frame goes out under the old palette before the new one is
    // loaded, so no picture is ever seen in the wrong colours.
    if (current != show->drawn) {
        show->drawn = current;
        present_frame();
        // Pictures still being decoded by the live show's loader are waited for here, once the
        // cleared frame is out.
        std::atomic<bool>& ready = g_loader.ready[index];
        if (!ready.load(std::memory_order_acquire))
            ready.wait(false, std::memory_order_acquire);
        set_faded_palette(index == show_dark_scene_change ? 0.0f : 1.0f, current);
    }

    apply_fades(t, index, current);
    return schedule_frame(show->row, t, current);
}

void show_pass(ShowState* show, float t)
{
    const float frame = show_pass_undrawn(show, t);
    draw_animation(show->animations[show_schedule[show->row].animation], show->frame, frame);
}

namespace {

// The live show's state; one instance for the process.
ShowState g_show;

// How far start-up came: what shutdown has to undo.
struct Started {
    bool music = false;   // the soundtrack is loaded
    bool video = false;   // SDL video is initialised
};

// Start-up up to the first pass. 0 with the text of the "Error" box in *error.
int start_show(Started* started, std::string* error)
{
    if (!show_load_live(&g_show, "kvl.dat", error))
        return 0;
    // The drawing's helper threads; they end with the process on every path, returned or not.
    render_start_helpers();
    if (!music_load("kvl.mp3")) {
        *error = music_error();
        return 0;
    }
    started->music = true;
    // The soundtrack is loaded but silent from here on.
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        *error = "SDL initialization failed!";
        return 0;
    }
    started->video = true;
    const int fullscreen =
        platform_ask_yes_no("Fullscreen?\n", "Fullscreen") == platform_answer_yes ? 1 : 0;
    if (!open_display(fullscreen, display_width, display_height)) {
        *error = "Video initialization failed!";
        return 0;
    }
    return show_attach_frame(&g_show, error);
}

void play_show()
{
    music_play();
    clock_start();
    for (;;) {
        if (poll_quit())
            break;
        const float t = static_cast<float>(clock_seconds());
        if (t > show_end_time)
            break;
        show_pass(&g_show, t);
        present_frame();
    }
}

// SDL first, then the soundtrack's output, also when start-up stopped half-way: left running, the
// output's threads can outlive the libraries they use while the process exits.
void shut_down(const Started& started)
{
    show_stop_loading();
    if (started.video)
        SDL_Quit();
    if (started.music)
        music_close();
}

}  // namespace

int demo_main(int, char**)
{
    Started started;
    std::string error;
    if (start_show(&started, &error))
        play_show();
    else {
        platform_warning(error.c_str(), "Error");
        const std::string help = start_help(error, "kvl.dat", "kvl.mp3");
        if (!help.empty())
            std::fprintf(stderr, "kovalin: %s\n", help.c_str());
    }
    shut_down(started);
    return 0;
}
