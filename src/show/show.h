// show.h -- the show's core: its state, opening a package and a soundtrack, the live picture
// loader, one pass at a given show time, and closing. Every front end (the program, the page,
// kvl-render, kvl-play) starts the show through show_open and draws it through show_pass; what
// it shows goes through the display (display/display.h), whichever backend the front end links.
#pragma once
#include <string>
#include <vector>

#include "anim/animation.h"
#include "display/display.h"
#include "image/bitmap.h"
#include "show/running_order.h"

struct ShowState {
    RunningOrder            order;               // what the package plays: its show.run, or the built-in order
    std::vector<Animation*> animations;          // the order's animations, by their index in order.animations
    Bitmap*                 frame = nullptr;     // 800x600, the core's; the display presents it
    Palette                 palette{};           // the palette loaded for display, as the fades left it
    int                     row = 0;             // current row of order.rows
    const Animation*        drawn = nullptr;     // the animation drawn in the previous pass; none at first
    // What show_open and show_open_display started, for show_close to end.
    bool                    music = false;             // the soundtrack is loaded
    bool                    display_started = false;   // display_init succeeded
};

// Why a start-up stopped. Each comes with the show's message for it: the text of the "Error" box.
enum ShowReason {
    show_ok = 0,
    show_package_missing,        // "Can't open kvl.dat!": no such file
    show_package_damaged,        // "Can't open kvl.dat (why)!": not a package, damaged, or unreadable
    show_animation_unloadable,   // "Can't load baba4.ani (why)!"
    show_running_order_damaged,  // "Can't load the running order (show.run: why)!": the package's is damaged
    show_audio_library,          // "Can't load libkvlaudio.so!", "Can't find BASS_Init in libkvlaudio.so!"
    show_sound_device,           // "Can't initialize sound device!"
    show_soundtrack_missing,     // "Can't play kvl.mp3!", and there is no such file
    show_soundtrack_unreadable,  // the same, and the file cannot be read
    show_soundtrack_not_mp3,     // the same, and the file reads but does not play
    show_video_start,            // "SDL initialization failed!": the display system did not start
    show_video_open,             // "Video initialization failed!": the display did not open
};

struct ShowError {
    ShowReason  reason = show_ok;
    std::string message;   // the show's text for it; empty with show_ok
    std::string detail;    // the cause as the layer below put it: the package's or the animation's
                           // problem, the system's words for an unreadable soundtrack, the display's
                           // error; empty when there is nothing to add
};

// True for the reasons that come with a soundtrack or the sound output: a front end that can play
// without sound (kvl-play) goes on from them.
bool show_reason_is_sound(ShowReason reason);

struct ShowSettings {
    const char* package = "kvl.dat";
    const char* music = nullptr;   // the soundtrack; none when null
    bool        music_controls = false;   // the soundtrack can be sought and paused (a player's)
    bool        live = false;   // as the live show starts: the pictures decoded by the loader
                                // thread while the show starts (show_load_live), and the drawing's
                                // helper threads running
};

// Start-up up to the question a front end may ask before its display opens, in this order: the
// frame, the package and its animations (show_load, or show_load_live), the drawing's helpers
// (live), the soundtrack (when settings name one), the display system. 1 when all of it is done.
// 0 at the first failure, with *error saying which and why; what was done before it stays done
// (show_close ends it), so a front end that can do without the soundtrack may go on to
// show_open_display.
int show_open(ShowState* show, const ShowSettings& settings, ShowError* error);

// Opens the display over the show's frame (starting the display system first when show_open did
// not get to it). 1, or 0 with *error (show_video_start or show_video_open).
int show_open_display(ShowState* show, const DisplaySettings& settings, ShowError* error);

// Ends what show_open and show_open_display started, in the show's order: the loader, the display,
// then the soundtrack's output (left running, its threads could outlive the libraries they use
// while the process exits). The animations and the frame stay.
void show_close(ShowState* show);

// Opens the package at package_path, reads its running order (running_order_load: its show.run,
// or the built-in order) into show->order and loads the order's animations in their load order,
// each once however many scenes play it, their pictures decoded. 0 with *error on failure
// (show_package_missing, show_package_damaged, show_running_order_damaged,
// show_animation_unloadable). The animations loaded are the caller's.
int show_load(ShowState* show, const char* package_path, ShowError* error);

// show_load for the live show, which puts its first frame up before it needs a picture: every
// animation and picture is read through (load_animation_through: the same lines printed, the
// same failures and messages), and a loader thread decodes the pictures, one animation after the
// other in schedule order, while the show starts. A pass that brings an animation on waits for
// its pictures (after presenting the cleared frame). The loader allocates nothing once started.
// Without a thread (a single-threaded build, or none can be made) the pictures are decoded here.
// For one show at a time; show_stop_loading ends the loading, and with it the thread.
int show_load_live(ShowState* show, const char* package_path, ShowError* error);

// Stops the live show's loader and waits for its thread; the objects whose pictures it had not
// decoded draw nothing from then on. Nothing to do when none runs.
void show_stop_loading();

// Waits until the live show's loader has decoded every picture, and ends its thread.
void show_finish_loading();

// One pass at show time t, after the events and the end test: the running order's row (kept when
// none is found), clear, scene change (present the cleared frame, then load the palette, black
// for the order's dark animation), the order's fades, the fractional frame and the drawing. The
// caller presents the result. Everything it plays comes from show->order.
void show_pass(ShowState* show, float t);

// show_pass without the drawing: row, clear, scene change and fades. Returns the fractional frame
// of the current animation that the pass would draw. A pass left undrawn changes nothing that a
// later show_pass reads, so an offline renderer may skip the drawing of passes it never shows.
float show_pass_undrawn(ShowState* show, float t);

// The index in show->animations of the animation the current row plays.
int show_current_animation(const ShowState* show);

// True once show time t is past the order's end: the live show stops before such a pass.
bool show_ended(const ShowState* show, float t);
