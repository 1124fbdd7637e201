// main.cpp -- kvl-play: the show previewed in a window with its own passes and soundtrack, to be
// paused, sought and seen again each time its package is rewritten.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "check_order.h"
#include "display/display.h"
#include "image/pcx.h"
#include "overlay.h"
#include "platform/platform.h"
#include "show/pass_run.h"
#include "show/show.h"
#include "sound/music.h"
#include "timeline.h"
#include "tool_args.h"
#include "tool_message.h"
#include "watch.h"

namespace {

std::string help_text()
{
    return
        "usage: kvl-play [--package P] [--music M] [--start T] [--scene NAME] [--loop A:B] [--paused]\n"
        "                [--verbose]\n"
        "\n"
        "Plays the show in an 800x600 window with the show's own passes and soundtrack, to look at a\n"
        "package while it is being made: pause, seek, jump between scenes, and see the package again\n"
        "each time it is rewritten.\n"
        "\n"
        "options:\n"
        "  --package P     the package (default kvl.dat)\n"
        "  --music M       the soundtrack (default kvl.mp3); without it, or without a sound output,\n"
        "                  the preview plays silent\n"
        "  --start T       start at show time T (0 to the show's end: 169.95 s in the built-in show)\n"
        "  --scene NAME    start where the scene of animation NAME begins (baba4 or baba4.ani)\n"
        "  --loop A:B      play from A to B over and over (sought past B, it plays on); starts at\n"
        "                  A unless --start or --scene says otherwise; says each time it goes back\n"
        "  --paused        start paused\n"
        "  --verbose       print a line per picture as it is decoded, as the show does\n"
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
        "and the preview stays at its time, with a line \"reloaded P (shown S s after the change)\"\n"
        "on standard error. The reloaded package is checked first as 'kvl-pack check' checks one: a\n"
        "package with a problem, or that does not load, is reported in the window and on standard\n"
        "error, and the last one that loaded stays. Exit status: 0 quit, 1 failed to start, 2 usage.\n";
}

const ToolSpec kvl_play = {
    "kvl-play",
    {},
    {{"--package", ToolValue::path, nullptr},
     {"--music", ToolValue::path, nullptr},
     {"--start", ToolValue::text, nullptr},
     {"--scene", ToolValue::text, nullptr},
     {"--loop", ToolValue::text, nullptr},
     {"--paused", ToolValue::none, nullptr},
     {"--verbose", ToolValue::none, nullptr}},
};

// Seconds after the last change to the package before it is loaded again: a program that writes
// in several steps is done by then, and the reload still comes within half a second.
constexpr double reload_delay = 0.05;
// Page Up within this much of a scene change goes to the one before.
constexpr double previous_change_grace = 0.5;

// The command line. The show times and the scene are held against the package's running order
// once the package is open (place_options); a time that is no number is refused before.
struct Options {
    std::string package = "kvl.dat";
    std::string music = "kvl.mp3";
    std::string start_text, scene, loop_from_text, loop_to_text;   // as given; empty when not
    double      start = 0.0;   // where the preview starts and Home goes back to
    bool        looping = false;
    double      loop_from = 0.0, loop_to = 0.0;
    bool        paused = false;
    bool        verbose = false;   // the line per decoded picture
};

// A show time of the command line that is a number at all.
double check_number(const std::string& text, const std::string& what)
{
    double v = 0.0;
    if (std::string wrong = tool_args_number(text, what, &v); !wrong.empty())
        throw ToolUsageError{wrong};
    return v;
}

// A show time of the command line within the order's show, on the preview's grid of milliseconds.
double start_time(const RunningOrder& order, const std::string& text, const std::string& what)
{
    double t = 0.0;
    const std::string wrong = tool_args_show_time(text, what, order.end, ToolTimeEnd::refused, &t);
    if (!wrong.empty())
        throw ToolUsageError{wrong};
    return timeline_snap(order, t);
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
    o.verbose = opt.count("--verbose") != 0;
    if (opt.count("--loop")) {
        const std::string& loop = opt.at("--loop");
        const std::size_t colon = loop.find(':');
        if (colon == std::string::npos)
            throw ToolUsageError{"--loop takes A:B, two show times, not '" + loop + "'"};
        o.looping = true;
        o.loop_from_text = loop.substr(0, colon);
        o.loop_to_text = loop.substr(colon + 1);
        if (!(check_number(o.loop_from_text, "--loop's A") < check_number(o.loop_to_text, "--loop's B")))
            throw ToolUsageError{"--loop's A must come before its B"};
    }
    if (opt.count("--start") && opt.count("--scene"))
        throw ToolUsageError{"--start and --scene both say where to start: give one"};
    if (opt.count("--start")) {
        o.start_text = opt.at("--start");
        check_number(o.start_text, "--start");
    }
    if (opt.count("--scene"))
        o.scene = opt.at("--scene");
    return o;
}

// The options' show times and scene, held against the package's running order.
void place_options(Options& o, const RunningOrder& order)
{
    if (o.looping) {
        o.loop_from = start_time(order, o.loop_from_text, "--loop's A");
        o.loop_to = start_time(order, o.loop_to_text, "--loop's B");
        o.start = o.loop_from;
    }
    if (!o.start_text.empty())
        o.start = start_time(order, o.start_text, "--start");
    if (!o.scene.empty()) {
        const int scene = timeline_scene_by_name(order, o.scene);
        if (scene < 0)
            throw ToolUsageError{"no scene \"" + o.scene + "\"; the scenes are " + timeline_scene_names(order)};
        o.start = timeline_snap(order, running_order_scenes(order)[scene].start);
    }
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

// The animation entry the frame on screen plays, and its fractional frame there.
const std::string& current_animation(const Player& p)
{
    return p.show.order.animations[show_current_animation(&p.show)];
}

float current_frame(const Player& p)
{
    const Animation* a = p.show.animations[show_current_animation(&p.show)];
    return running_order_frame(p.show.order, p.show.row, static_cast<float>(p.time), a->frame_count);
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
        lines.push_back(overlay_line({p.time, timeline_scene_at(p.show.order, p.time),
                                      static_cast<int>(running_order_scenes(p.show.order).size()), current_animation(p),
                                      current_frame(p), p.passes_per_second, p.paused}));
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
    p.time = timeline_snap(p.show.order, t);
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
                  current_animation(p).c_str(), static_cast<double>(current_frame(p)));
    tool_note(text);
}

void play(Player& p)
{
    p.paused = false;
    if (p.time >= p.show.order.end)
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
    // Checked first, as kvl-pack check does: a package the checks refuse is not shown, even when
    // the show could load it. The window shows the first problem, standard error all of them.
    OrderCheck order;
    std::vector<std::string> problems = package_check(p.package, -1.0, &order);
    for (const RunningOrderFinding& f : order.findings)
        if (!f.warning) problems.push_back(order_check_line(f));
    if (!problems.empty()) {
        for (const std::string& problem : problems)
            tool_note(p.package + ": " + problem);
        p.load_error = p.package + ": " + problems.front() + " Showing the last package that loaded.";
        tool_note("Showing the last package that loaded.");
        present(p);
        return;
    }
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
    p.show.order = std::move(fresh.order);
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
        go_to(p, timeline_previous_change(p.show.order, p.time, previous_change_grace));
        break;
    case display_key_page_down:
        if (const double next = timeline_next_change(p.show.order, p.time); next >= 0.0)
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
    if (show_ended(&p.show, static_cast<float>(t))) {
        p.time = p.show.order.end;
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

int preview(Options o)
{
    // Quiet about pictures unless asked: the preview's own lines would drown among them.
    pcx_report_pictures(o.verbose ? 1 : 0);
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
    try {
        place_options(o, p.show.order);
    } catch (const ToolUsageError&) {
        show_close(&p.show);
        free_animations(&p.show);
        throw;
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
