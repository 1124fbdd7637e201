// show.cpp -- the show's core: start-up with its reasons, the live loader, the pass, closing.
#include "show/show.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#ifndef KVL_SINGLE_THREAD
#include <new>
#include <system_error>
#include <thread>
#endif

#include "anim/render.h"
#include "package/package.h"
#include "platform/platform.h"
#include "show/fade.h"
#include "sound/music.h"

namespace {

// The live show's picture loader: a thread that decodes the pictures of animations read through,
// one animation after the other in load order, and the flags that tell a pass whether an
// animation's pictures are there. A flag of an animation beyond `count`, and every flag unless
// show_load_live is loading, counts as up.
struct Loader {
    std::unique_ptr<std::atomic<bool>[]> ready;
    int               count = 0;
    std::atomic<bool> stop{false};
    FILE*             stream = nullptr;
#ifndef KVL_SINGLE_THREAD
    std::thread*      thread = nullptr;
#endif
    // The stream's buffer: with one of its own, reading allocates nothing.
    char              buffer[1 << 16];

    ~Loader() { finish(true); }

    // Decodes the pictures of show's animations from `first` on, raising each one's flag. On the
    // loader thread, the first animation, which the first pass waits for, is decoded at the
    // program's priority and the others at a lower one, so that on a busy processor they do not
    // hold up the start-up.
    void decode(ShowState* show, int first, bool on_thread)
    {
        for (int i = first; i < count && !stop.load(std::memory_order_relaxed); ++i) {
            if (on_thread && i == first + 1)
                platform_lower_thread_priority();
            animation_decode_pictures(show->animations[i], stream, &stop);
            ready[i].store(true, std::memory_order_release);
            ready[i].notify_all();
        }
    }

    // Waits until animation i's pictures are there.
    void wait_for(int i)
    {
        if (i >= count)
            return;
        std::atomic<bool>& r = ready[i];
        if (!r.load(std::memory_order_acquire))
            r.wait(false, std::memory_order_acquire);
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
        for (int i = 0; i < count; ++i)
            ready[i].store(true, std::memory_order_release);
    }
};

Loader g_loader;

int fail(ShowError* error, ShowReason reason, std::string message, std::string detail)
{
    *error = ShowError{reason, std::move(message), std::move(detail)};
    return 0;
}

// The package at path cannot be opened: missing, or there and unusable for the reason why. A
// missing file says just that; any other problem is said in the message too.
int package_failure(ShowError* error, const char* path, const std::string& why)
{
    const bool missing = why == package_not_found;
    return fail(error, missing ? show_package_missing : show_package_damaged,
                std::string("Can't open ") + path + (missing ? "" : " (" + why + ")") + "!", why);
}

// Opens the package, reads its running order and the order's animations, their pictures decoded
// or read through. The order lists each animation once, in its load order.
int load_show(ShowState* show, const char* package_path, ShowError* error, bool decode)
{
    if (!package_open(package_path))
        return package_failure(error, package_path, package_error());
    std::string why;
    if (!running_order_load(&show->order, nullptr, &why))
        return fail(error, show_running_order_damaged, "Can't load the running order (" + why + ")!", why);
    show->animations.assign(show->order.animations.size(), nullptr);
    for (std::size_t i = 0; i < show->animations.size(); ++i) {
        const char* name = show->order.animations[i].c_str();
        show->animations[i] = decode ? load_animation(name) : load_animation_through(name);
        if (!show->animations[i])
            return fail(error, show_animation_unloadable,
                        std::string("Can't load ") + name + " (" + animation_error() + ")!", animation_error());
    }
    return 1;
}

// The soundtrack at path could not be played: the file missing, unreadable, or no MP3 at all.
int soundtrack_failure(ShowError* error, const char* path)
{
    FILE* f = std::fopen(path, "rb");
    const int err = errno;
    if (f) {
        std::fclose(f);
        return fail(error, show_soundtrack_not_mp3, music_error(), "");
    }
    return fail(error, err == ENOENT ? show_soundtrack_missing : show_soundtrack_unreadable, music_error(),
                std::strerror(err));
}

int load_music(ShowState* show, const ShowSettings& settings, ShowError* error)
{
    if (!music_load(settings.music)) {
        switch (music_failure()) {
        case music_no_output:
            return fail(error, show_sound_device, music_error(), "");
        case music_unplayable:
            return soundtrack_failure(error, settings.music);
        default:
            return fail(error, show_audio_library, music_error(), "");
        }
    }
    if (settings.music_controls && !music_load_player_controls()) {
        const std::string why = music_error();
        music_close();
        return fail(error, show_audio_library, why, "");
    }
    show->music = true;
    return 1;
}

// The frame, its pixels on a 64-byte boundary: every row (800 bytes) then starts on a 32-byte one,
// as in the surfaces that SDL allocates itself, so that the wide stores of clearing and drawing a
// row straddle no more cache lines than they must. The block is aligned by hand (the aligned
// allocator would bring its own code into the browser's program) and, like the frame, kept for
// the life of the process.
Bitmap* new_frame()
{
    constexpr std::size_t size = std::size_t(display_width) * display_height;
    auto* block = static_cast<std::uint8_t*>(std::malloc(size + 63));
    if (!block)
        return nullptr;
    return bitmap_create(display_width, display_height, block + (-reinterpret_cast<std::uintptr_t>(block) & 63));
}

int start_display(ShowState* show, ShowError* error)
{
    if (!display_init())
        return fail(error, show_video_start, "SDL initialization failed!", display_error());
    show->display_started = true;
    return 1;
}

}  // namespace

bool show_reason_is_sound(ShowReason reason)
{
    return reason == show_audio_library || reason == show_sound_device || reason == show_soundtrack_missing ||
           reason == show_soundtrack_unreadable || reason == show_soundtrack_not_mp3;
}

int show_load(ShowState* show, const char* package_path, ShowError* error)
{
    return load_show(show, package_path, error, true);
}

int show_load_live(ShowState* show, const char* package_path, ShowError* error)
{
    if (!load_show(show, package_path, error, false))
        return 0;
    Loader& l = g_loader;
    l.finish(true);
    l.stream = std::fopen(package_path, "rb");
    if (!l.stream)
        return package_failure(error, package_path, errno == ENOENT ? package_not_found : std::strerror(errno));
    if (std::setvbuf(l.stream, l.buffer, _IOFBF, sizeof l.buffer) != 0)
        return package_failure(error, package_path, "no memory for reading it");
    l.count = static_cast<int>(show->animations.size());
    l.ready.reset(new std::atomic<bool>[l.count]);
    for (int i = 0; i < l.count; ++i)
        l.ready[i].store(false, std::memory_order_relaxed);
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

int show_open(ShowState* show, const ShowSettings& settings, ShowError* error)
{
    *error = ShowError{};
    if (!show->frame)
        show->frame = new_frame();
    if (!(settings.live ? show_load_live(show, settings.package, error) : show_load(show, settings.package, error)))
        return 0;
    // The drawing's helper threads; they end with the process on every path, returned or not.
    if (settings.live)
        render_start_helpers();
    if (settings.music && !load_music(show, settings, error))
        return 0;
    // The soundtrack is loaded but silent from here on.
    return start_display(show, error);
}

int show_open_display(ShowState* show, const DisplaySettings& settings, ShowError* error)
{
    *error = ShowError{};
    if (!show->display_started && !start_display(show, error))
        return 0;
    if (!open_display(settings, show->frame))
        return fail(error, show_video_open, "Video initialization failed!", display_error());
    return 1;
}

void show_close(ShowState* show)
{
    show_stop_loading();
    if (show->display_started)
        close_display();
    show->display_started = false;
    if (show->music)
        music_close();
    show->music = false;
}

int show_current_animation(const ShowState* show)
{
    return show->order.rows[show->row].animation;
}

bool show_ended(const ShowState* show, float t)
{
    return t > show->order.end;
}

float show_pass_undrawn(ShowState* show, float t)
{
    const RunningOrder& order = show->order;
    const int found = running_order_find_row(order, t);
    if (found >= 0)
        show->row = found;
    const int index = show_current_animation(show);
    Animation* current = show->animations[index];

    std::memset(show->frame->pixels, 0, std::size_t(display_width) * display_height);

    // Scene change: the cleared frame goes out under the old palette before the new one is
    // loaded, so no picture is ever seen in the wrong colours.
    if (current != show->drawn) {
        show->drawn = current;
        present_frame();
        // Pictures still being decoded by the live show's loader are waited for here, once the
        // cleared frame is out.
        g_loader.wait_for(index);
        set_faded_palette(index == order.dark ? 0.0f : 1.0f, current, &show->palette);
    }

    apply_fades(order.fades, t, index, current, &show->palette);
    return running_order_frame(order, show->row, t, current->frame_count);
}

void show_pass(ShowState* show, float t)
{
    const float frame = show_pass_undrawn(show, t);
    draw_animation(show->animations[show_current_animation(show)], show->frame, frame);
}
