// main.cpp -- kvl-play: the show previewed in a window with its own passes and soundtrack, to be
// paused, sought and seen again each time its package is rewritten.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "display/display.h"
#include "overlay.h"
#include "platform/platform.h"
#include "show/pass_run.h"
#include "show/schedule.h"
#include "show/show.h"
#include "sound/music.h"
#include "timeline.h"
#include "tool_args.h"
#include "tool_message.h"
#include "watch.h"

namespace {

// The help, with the show's end as the show has it.
std::string help_text()
{
    const std::string end = tool_show_end_text();
    return
        "usage: kvl-play [--package P] [--music M] [--start T] [--scene NAME] [--loop A:B] [--paused]\n"
        "\n"
        "Plays the show in an 800x600 window with the show's own passes and soundtrack, to look at a\n"
        "package while it is being made: pause, seek, jump between scenes, and see the package again\n"
        "each time it is rewritten.\n"
        "\n"
        "options:\n"
        "  --package P     the package (default kvl.dat)\n"
        "  --music M       the soundtrack (default kvl.mp3); without it, or without a sound output,\n"
        "                  the preview plays silent\n"
        "  --start T       start at show time T (0 to " + end + " s)\n"
        "  --scene NAME    start where the scene of animation NAME begins (baba4 or baba4.ani)\n"
        "  --loop A:B      play from A to B over and over (sought past B, it plays on); starts at\n"
        "                  A unless --start or --scene says otherwise; says each time it goes back\n"
        "  --paused        start paused\n"
        "  --help          this text\n"
        "\n"
        "keys:\n"
        "  Space           pause or play, the music too\n"
        "  Left, Right     back or on 1 s; with Shift 0.1 s\n"
        "  Page Up         the previous scene change (the one before when the scene has just begun)\n"
        "  Page Down       the next scene change\n"
        "  Home            back to the start: --start, --scene, the loop's start, or 0\n"
        "  Tab             show or hide the overlay: time, scene, animation, frame, passes per second\n"
        "  Esc             quit; closing the window quits too\n"
        "\n"
        "Paused at show time T, the window shows exactly what 'kvl-render still T' draws; times are\n"
        "kept to whole milliseconds, so the time the overlay shows is that T. When the package file\n"
        "changes (written in place, or replaced by a rename), it is loaded again within half a second\n"
        "and the preview stays at its time; a package that does not load is reported in the window\n"
        "and on standard error, and the last one that loaded stays. Exit status: 0 quit, 1 failed to\n"
        "start, 2 usage.\n";
}

const ToolSpec kvl_play = {
    "kvl-play",
    {},
    {{"--package", ToolValue::path, nullptr},
     {"--music", ToolValue::path, nullptr},
     {"--start", ToolValue::text, nullptr},
     {"--scene", ToolValue::text, nullptr},
     {"--loop", ToolValue::text, nullptr},
     {"--paused", ToolValue::none, nullptr}},
};

// Seconds after the last change to the package before it is loaded again: a program that writes
// in several steps is done by then, and the reload still comes within half a second.
constexpr double reload_delay = 0.05;
// Page Up within this much of a scene change goes to the one before.
constexpr double previous_change_grace = 0.5;

struct Options {
    std::string package = "kvl.dat";
    std::string music = "kvl.mp3";
    double      start = 0.0;   // where the preview starts and Home goes back to
    bool        looping = false;
    double      loop_from = 0.0, loop_to = 0.0;
    bool        paused = false;
};

// A show time of the command line, on the preview's grid of milliseconds.
double start_time(const std::string& text, const std::string& what)
{
    double t = 0.0;
    const std::string wrong = tool_args_show_time(text, what, ToolTimeEnd::refused, &t);
    if (!wrong.empty())
        throw ToolUsageError{wrong};
    return timeline_snap(t);
}

// The options, read from the command line that tool_args_parse has taken apart.
Options read_options(const ToolArgs& args)
{
    Options o;
    const auto& opt = args.options;
    if (opt.count("--package"))
        o.package = opt.at("--package");
    if (opt.count("--music"))
        o.music = opt.at("--music");
    o.paused = opt.count("--paused") != 0;
    if (opt.count("--loop")) {
        const std::string& loop = opt.at("--loop");
        const std::size_t colon = loop.find(':');
        if (colon == std::string::npos)
            throw ToolUsageError{"--loop takes A:B, two show times, not '" + loop + "'"};
        o.looping = true;
        o.loop_from = start_time(loop.substr(0, colon), "--loop's A");
        o.loop_to = start_time(loop.substr(colon + 1), "--loop's B");
        if (!(o.loop_from < o.loop_to))
            throw ToolUsageError{"--loop's A must come before its B"};
        o.start = o.loop_from;
    }
    if (opt.count("--start") && opt.count("--scene"))
        throw ToolUsageError{"--start and --scene both say where to start: give one"};
    if (opt.count("--start"))
        o.start = start_time(opt.at("--start"), "--start");
    if (opt.count("--scene")) {
        const int scene = timeline_scene_by_name(opt.at("--scene"));
        if (scene < 0)
            throw ToolUsageError{"no scene \"" + opt.at("--scene") + "\"; the scenes are " +
                                 timeline_scene_names()};
        o.start = show_scene_start(scene);
    }
    return o;
}

double seconds_between(std::int64_t from, std::int64_t to)
{
    return static_cast<double>(to - from) / static_cast<double>(platform_counter_frequency());
}

struct Player {
    ShowState                 show;
    std::string               package;
    bool                      sound = false;   // the soundtrack plays along
    double                    time = 0.0;      // show time of the frame on screen
    bool                      paused = false;
    double                    clock_time = 0.0;     // while playing: the show time at clock_counter
    std::int64_t              clock_counter = 0;
    double                    home = 0.0;
    bool                      looping = false;
    double                    loop_from = 0.0, loop_to = 0.0;
    bool                      overlay = false;
    std::string               load_error;   // why the package last failed to reload; empty once it loads
    std::vector<std::uint8_t> still;        // while paused: the frame without the overlay
    // Passes per second while playing, counted over about a second.
    int                       passes = 0;
    std::int64_t              passes_since = 0;
    double                    passes_per_second = 0.0;
};

int current_scene(const Player& p)
{
    return show_schedule[p.show.row].animation;
}

float current_frame(const Player& p)
{
    return schedule_frame(p.show.row, static_cast<float>(p.time), p.show.animations[current_scene(p)]);
}

// Presents the frame with the overlay's lines over it. While paused the frame is first put back
// as the passes left it, so that the lines can change or go.
void present(Player& p)
{
    const std::size_t size = std::size_t(display_width) * display_height;
    if (p.paused && p.still.size() == size)
        std::memcpy(p.show.frame->pixels, p.still.data(), size);
    std::vector<std::string> lines;
    if (p.overlay)
        lines.push_back(overlay_line(
            {p.time, current_scene(p), current_frame(p), p.passes_per_second, p.paused}));
    if (!p.load_error.empty())
        lines.push_back(p.load_error);
    if (!lines.empty())
        overlay_draw(p.show.frame, p.show.palette, lines);
    present_frame();
}

// Shows time t (on the millisecond grid) as a still of it shows it, and plays on from there when
// playing; the music follows.
void go_to(Player& p, double t)
{
    p.time = timeline_snap(t);
    pass_run_show_at(&p.show, static_cast<float>(p.time));
    if (p.paused)
        p.still.assign(p.show.frame->pixels, p.show.frame->pixels + std::size_t(display_width) * display_height);
    p.clock_time = p.time;
    p.clock_counter = platform_counter();
    if (p.sound)
        music_seek(p.time);
    present(p);
}

void pause(Player& p)
{
    if (p.sound)
        music_pause();
    p.paused = true;
    go_to(p, p.time);
    char text[96];
    std::snprintf(text, sizeof text, "paused at %.3f s, %s frame %.2f", p.time,
                  show_animation_names[current_scene(p)], static_cast<double>(current_frame(p)));
    tool_note(text);
}

void play(Player& p)
{
    p.paused = false;
    if (p.time >= show_end_time)
        go_to(p, p.home);
    p.clock_time = p.time;
    p.clock_counter = platform_counter();
    p.passes = 0;
    p.passes_since = p.clock_counter;
    if (p.sound)
        music_play();
}

void free_animations(ShowState* show)
{
    for (Animation*& a : show->animations) {
        animation_free(a);
        a = nullptr;
    }
}

// Loads the package again and, when it loads, shows it at the same time; otherwise keeps the
// animations it has and says why.
void reload(Player& p, std::int64_t changed_at)
{
    ShowState fresh;
    ShowError error;
    if (!show_load(&fresh, p.package.c_str(), &error)) {
        free_animations(&fresh);
        p.load_error = error.message + " Showing the last package that loaded.";
        tool_note(p.load_error);
        present(p);
        return;
    }
    free_animations(&p.show);
    p.show.animations = fresh.animations;
    p.load_error.clear();
    go_to(p, p.time);
    char text[64];
    std::snprintf(text, sizeof text, " (shown %.2f s after the change)",
                  seconds_between(changed_at, platform_counter()));
    tool_note("reloaded " + p.package + text);
}

// Acts on a key; false when it asks to quit.
bool on_key(Player& p, const DisplayEvent& key)
{
    const double step = (key.modifiers & display_mod_shift) ? 0.1 : 1.0;
    switch (key.key) {
    case display_key_escape:
        return false;
    case display_key_space:
        if (p.paused)
            play(p);
        else
            pause(p);
        break;
    case display_key_left:
        go_to(p, p.time - step);
        break;
    case display_key_right:
        go_to(p, p.time + step);
        break;
    case display_key_page_up:
        go_to(p, timeline_previous_change(p.time, previous_change_grace));
        break;
    case display_key_page_down:
        if (const double next = timeline_next_change(p.time); next >= 0.0)
            go_to(p, next);
        break;
    case display_key_home:
        go_to(p, p.home);
        break;
    case display_key_tab:
        p.overlay = !p.overlay;
        if (p.paused)
            present(p);
        break;
    default:
        break;
    }
    return true;
}

// Takes the waiting events; false when one asks to quit.
bool handle_events(Player& p)
{
    DisplayEvent e;
    bool go_on = true;
    while (display_poll_event(&e)) {
        if (e.type == display_event_quit)
            go_on = false;
        else if (e.type == display_event_key_down && go_on)
            go_on = on_key(p, e);
        else if (e.type == display_event_expose && p.paused)
            present(p);
    }
    return go_on;
}

// One pass at the clock's show time, as the show runs them. Reaching the loop's end goes back to
// its start (a preview sought past the end plays on); the show's end pauses.
void play_pass(Player& p)
{
    const std::int64_t now = platform_counter();
    const double t = p.clock_time + seconds_between(p.clock_counter, now);
    if (p.looping && t >= p.loop_to && p.time < p.loop_to) {
        go_to(p, p.loop_from);
        char text[64];
        std::snprintf(text, sizeof text, "looped back to %.3f s", p.loop_from);
        tool_note(text);
        return;
    }
    if (t > show_end_time) {
        p.time = show_end_time;
        pause(p);
        return;
    }
    p.time = t;
    show_pass(&p.show, static_cast<float>(t));
    ++p.passes;
    if (const double counted = seconds_between(p.passes_since, now); counted >= 1.0) {
        p.passes_per_second = p.passes / counted;
        p.passes = 0;
        p.passes_since = now;
    }
    present(p);
}

void run(Player& p, FileWatch* watch)
{
    std::int64_t changed_at = 0;   // the first change not yet loaded; 0 when none waits
    std::int64_t last_change = 0;
    while (handle_events(p)) {
        const std::int64_t now = platform_counter();
        if (file_watch_changed(watch)) {
            if (!changed_at)
                changed_at = now;
            last_change = now;
        }
        if (changed_at && seconds_between(last_change, now) >= reload_delay) {
            reload(p, changed_at);
            changed_at = 0;
        }
        if (p.paused)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        else
            play_pass(p);
    }
}

int preview(const Options& o)
{
    Player p;
    p.package = o.package;
    // Opened as every front end opens the show, the soundtrack with the controls a player needs;
    // without them (no soundtrack, no sound output) the preview plays silent and says so once.
    // Reloads report in the window.
    ShowSettings settings;
    settings.package = o.package.c_str();
    settings.music = o.music.c_str();
    settings.music_controls = true;
    ShowError error;
    p.sound = show_open(&p.show, settings, &error) == 1;
    if (!p.sound && show_reason_is_sound(error.reason))
        tool_note(error.message + " Previewing without sound.");
    else if (!p.sound && error.reason != show_ok) {
        tool_note(tool_show_message(error, o.package));
        show_close(&p.show);
        free_animations(&p.show);
        return tool_exit_failure;
    }
    int status = tool_exit_ok;
    DisplaySettings display;
    const std::string caption = "kvl-play: " + o.package;
    display.caption = caption.c_str();
    display.key_repeat = 1;
    if (!show_open_display(&p.show, display, &error)) {
        tool_note(tool_show_message(error, o.package));
        status = tool_exit_failure;
    } else {
        FileWatch watch;
        std::string watch_error;
        if (!file_watch_start(&watch, o.package, &watch_error))
            tool_note(watch_error + "; the package will not be loaded again when it changes.");
        p.home = o.start;
        p.looping = o.looping;
        p.loop_from = o.loop_from;
        p.loop_to = o.loop_to;
        p.paused = o.paused;
        go_to(p, o.start);
        if (!p.paused)
            play(p);
        run(p, &watch);
        file_watch_stop(&watch);
    }
    // The display first, then the soundtrack's output, as the show shuts down.
    show_close(&p.show);
    free_animations(&p.show);
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    ToolArgs args;
    if (const int status = tool_args_start(kvl_play, help_text(), argc, argv, &args); status >= 0)
        return status;
    try {
        return preview(read_options(args));
    } catch (const ToolUsageError& e) {
        return usage_error(e.message);
    }
}
