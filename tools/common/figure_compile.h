// figure_compile.h -- a figure text (figure_text.h) compiled to the .ani the show plays: every
// figure posed at each stored frame's scene time, as the running order shows that frame, and
// each piece written as an ordinary object with a key per frame.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ani_file.h"
#include "figure_text.h"
#include "rig/rig.h"
#include "show/running_order.h"

// Keys and stored frames this close in time (seconds) are taken to be at the same moment, so that
// a frame the running order puts a rounding away from a key shows the key's pose exactly (and a
// held value switches on the key's frame, not one frame late).
constexpr double figure_key_snap = 1e-4;

// The stored frames of an animation and the scene time of each.
struct FigureFrames {
    int                 count = 0;       // 0 when more are wanted than an animation holds
    double              wanted = 0;      // the count the rule gives
    std::vector<double> times;           // seconds from the start of the animation's first scene
    bool                played = false;  // false: no row plays the animation; frame j is at j / fps
};

// The seconds from the start of the first scene that plays the animation entry `entry` to the end
// of its last one, and that start; 0 when no row plays it.
double figure_span(const RunningOrder& order, const std::string& entry, double* start = nullptr);

// The stored frames of the animation entry `entry` made from text, by the running order:
// - played: its scene time starts at its first scene's start and runs to its last scene's end
//   (span seconds); it gets max(2, round(span x fps)) frames, and frame j is sampled at the first
//   show time the order shows it (running_order_frame_times), less the first scene's start; a
//   frame that no row shows at all (past the show's end, or below a row's first frame) at j x
//   span / count, the fixed step of a scene that plays the animation from frame 0 in one row;
// - not played: frame j at j / fps, enough frames to reach the text's last key (at least 2).
// Times within figure_key_snap of a key are moved onto the key.
FigureFrames figure_frames(const FigureText& text, const RunningOrder& order, const std::string& entry);

// The pieces of every figure of text with their pictures' sizes, as rig_pose takes them. size_of
// gives a picture's size by its name (without folder or extension), false when the folder has no
// such picture. 1, or 0 with "SHOWN:LINE: FIELD: what" in *error.
int figure_rigs(const FigureText& text, const std::string& shown,
                const std::function<bool(const std::string& picture, RigPicture* size)>& size_of,
                std::vector<std::vector<RigPiece>>* out, std::string* error);

// Every figure posed at scene time t: placements[f][k] for piece k of figure f, and whether
// figure f is hidden then.
struct FigurePose {
    std::vector<std::vector<RigPlacement>> placements;
    std::vector<bool>                      hidden;
};
void figure_pose(const FigureText& text, const std::vector<std::vector<RigPiece>>& rigs, double t, FigurePose* out);

// The animation of text as the entry `entry` (lower case, "wave.ani") plays it in the running
// order: one object per drawn piece, in drawing order, named by its picture, one key per stored
// frame (figure_frames). 1, or 0 with one message in *error ("SHOWN:LINE: FIELD: what", or
// "SHOWN: what"). *frames, when not null, receives the frames.
int figure_compile(const FigureText& text, const std::string& shown,
                   const std::function<bool(const std::string& picture, RigPicture* size)>& size_of,
                   const RunningOrder& order, const std::string& entry, AniFile* out, std::string* error,
                   FigureFrames* frames = nullptr);
