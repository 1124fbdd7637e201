// demo.h -- the show's entry, and the show state and pass that the live loop and the offline
// renderer share.
#pragma once
#include <string>

#include "anim/animation.h"
#include "driver/show_data.h"
#include "image/bitmap.h"

struct ShowState {
    Animation*       animations[show_animation_count] = {};
    Bitmap*          frame = nullptr;   // over the back surface's pixels
    int              row = 0;           // current schedule row
    const Animation* drawn = nullptr;   // the animation drawn in the previous pass; none at first
};

// Opens the package at package_path and loads the twelve animations in order. 0 with a one-line
// message in *error ("Can't open kvl.dat: file not found", "Can't load baba4.ani!") on failure.
int show_load(ShowState* show, const char* package_path, std::string* error);

// show_load for the live show, which puts its first frame up before it needs a picture: every
// animation and picture is read through (load_animation_through: the same lines printed, the
// same failures and messages), and a loader thread decodes the pictures, one animation after the
// other in schedule order, while the show starts. A pass that brings an animation on waits for
// its pictures (after presenting the cleared frame). The loader allocates nothing once started.
// Without a thread (a single-threaded build, or none can be made) the pictures are decoded here.
// For one show at a time; show_stop_loading ends the loading, and with it the thread.
int show_load_live(ShowState* show, const char* package_path, std::string* error);

// Stops the live show's loader and waits for its thread; the objects whose pictures it had not
// decoded draw nothing from then on. Nothing to do when none runs.
void show_stop_loading();

// Waits until the live show's loader has decoded every picture, and ends its thread.
void show_finish_loading();

// Wraps the back surface of the open display in the frame bitmap. 0 with a message in *error
// when the surface is missing or its rows are not exactly 800 bytes apart.
int show_attach_frame(ShowState* show, std::string* error);

// One pass at show time t, after the events and the end test: schedule row (kept when none is
// found), clear, scene change (present the cleared frame, then load the palette), fades, the
// fractional frame and the drawing. The caller presents the result.
void show_pass(ShowState* show, float t);

// show_pass without the drawing: row, clear, scene change and fades. Returns the fractional frame
// of the current animation that the pass would draw. A pass left undrawn changes nothing that a
// later show_pass reads, so an offline renderer may skip the drawing of passes it never shows.
float show_pass_undrawn(ShowState* show, float t);

// The program's entry. Takes no options; returns 0 on every path.
int demo_main(int argc, char** argv);
