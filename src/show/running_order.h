// running_order.h -- a show's running order as data: which animations play, from when, at which
// frames, with which palette fades, and when the show ends. A package carries its own as the entry
// running_order_entry (a small binary layout, read here without any text parsing); a package
// without one plays the built-in order, running_order_builtin. The text form people edit,
// show.json, is the tools' (tools/common/running_order_text.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "anim/animation.h"
#include "show/show_data.h"

// The package entry that holds a running order.
inline constexpr const char running_order_entry[] = "show.run";

// Caps of one running order. The entry's reader checks its counts against them before it
// allocates anything, so no entry asks for more than about 20 kB, and every pass looks at each row
// and fade window at most once: 1024 rows (the closing row included) are over 1000 scenes, and 64
// fade windows are far more than a show fades.
constexpr int running_order_max_rows = 1024;
constexpr int running_order_max_animations = 256;
constexpr int running_order_max_fades = 64;

// The animation index of the closing row, and of a dark animation that is not set.
constexpr std::int32_t running_order_none = -1;

// Rows are the show schedule's rows: from `time` on, animations[animation] runs linearly from
// `frame` toward the next row's frame when the next row names the same animation, else toward its
// frame count. The last row, and only it, is the closing row: its animation is running_order_none
// and its frame 0; it ends the last scene. Scenes are the maximal runs of consecutive rows of one
// animation, and a scene change is a change of animation from one row to the next, so an animation
// may come back in a later scene (A, B, A): it plays on from the frame its new row gives.
//
// A sound order (running_order_problems finds nothing): at least one row before the closing row;
// times finite and strictly ascending from 0 (the first row is at 0, so every show time from 0 on
// finds a row); frames finite and not negative; animations distinct names the package can hold,
// each played by some row and listed in the order rows first name them (their load order); the
// end after the last scene's start and not after the closing row; each fade window over an
// animation of the list, from below to, both within 0 and the closing row's time; the dark
// animation one of the list, or none. All reals are the 32-bit floats the show computes with.
struct RunningOrder {
    std::vector<std::string>   animations;   // package entries, e.g. "baba4.ani"
    std::vector<ScheduleEntry> rows;         // animation: index into animations
    float                      end = 0.0f;   // the show ends once its time passes this
    std::vector<FadeWindow>    fades;        // in the order the passes apply them
    std::int32_t               dark = running_order_none;   // its scene change loads the palette black
};

// One scene: rows first_row to last_row of one animation, shown from start up to end (the next
// scene's start, or the closing row's time; the show's own end may come earlier).
struct RunningOrderScene {
    float        start;
    float        end;
    std::int32_t animation;
    std::int32_t first_row;
    std::int32_t last_row;
};

// One thing a check found. field names the place as the text spells it ("rows[7]",
// "fades[2].to", "end", "dark"), or is empty; entry names the package entry it is about when it is
// about one that no field names (an animation no row plays), else it is empty. text says what is
// wrong and, where it is not plain, what to do.
struct RunningOrderFinding {
    bool        warning;   // true: worth a look, but the show plays; false: the show cannot
    std::string field;
    std::string entry;
    std::string text;
};

// The built-in show's order (show_data.h's tables): what a package without running_order_entry
// plays.
RunningOrder running_order_builtin();

// The row current at show time t: the i whose time is at most t while row i + 1's time is above
// it, for i before the closing row; -1 when there is none (t negative, NaN, or at or after the
// closing row), when the caller keeps its previous row.
int running_order_find_row(const RunningOrder& order, float t);

// The fractional frame of row's animation at show time t, linear from the row's frame toward the
// next row's frame (same animation) or toward frame_count, the frame count of the row's animation.
float running_order_frame(const RunningOrder& order, int row, float t, std::int32_t frame_count);

// The scenes in show order.
std::vector<RunningOrderScene> running_order_scenes(const RunningOrder& order);

// The largest frame any row names for animation (an index): the animation needs more frames than
// this. 0 when no row names it.
float running_order_largest_frame(const RunningOrder& order, int animation);

// The show times at which animation (an index, of frame_count frames) shows its whole frame
// `frame`: for each row of it whose frames pass through `frame` before the show ends, the time
// they do, in show order. Empty when no row shows that frame.
std::vector<double> running_order_frame_times(const RunningOrder& order, int animation, int frame,
                                              std::int32_t frame_count);

// The index of the animation entry name in order.animations, or -1.
int running_order_animation(const RunningOrder& order, const std::string& name);

// Everything that keeps the order from being sound on its own (see RunningOrder), in field order,
// each a problem (warning false). Empty for a sound order.
std::vector<RunningOrderFinding> running_order_problems(const RunningOrder& order);

// A finding as one line: "FIELD: TEXT", or "\"ENTRY\": TEXT", or TEXT alone.
std::string running_order_finding_line(const RunningOrderFinding& finding);

// The number as messages show it: the shortest text that reads back as the same float ("21",
// "169.95", "nan").
std::string running_order_number(float value);

// The entry's bytes, little-endian: a 20-byte header ("KVRO", the version 1 as 16 bits, the
// animation, row and fade counts as 16 bits each, end as a float, the dark animation as 16 bits
// with 0xffff for none, 2 zero bytes), then each animation's name in 28 bytes (as the package's
// directory stores names: zero-terminated, the rest zero), each row in 12 bytes (time and frame as
// floats, the animation as 16 bits with 0xffff for the closing row, 2 zero bytes), each fade window
// in 12 bytes (from and to as floats, the animation as 16 bits, 1 for a fade in or 0, a zero byte).
// Nothing follows.
constexpr int running_order_header_size = 20;
constexpr int running_order_name_size = 28;
constexpr int running_order_row_size = 12;
constexpr int running_order_fade_size = 12;
constexpr int running_order_version = 1;

// Reads an entry's bytes. 1, or 0 with one line in *error saying what is wrong (a size the
// counts do not give, a count above its cap, a name without its zero byte, a problem of
// running_order_problems, ...) and *out left empty. Finite on any bytes; it allocates only after
// the counts are checked against the size. It accepts exactly the bytes running_order_write
// makes, so a read then a write gives the same bytes.
int running_order_read(const std::uint8_t* bytes, std::size_t size, RunningOrder* out, std::string* error);

// The entry's bytes for a sound order. 1, or 0 with the first problem in *error and *out
// untouched.
int running_order_write(const RunningOrder& order, std::vector<std::uint8_t>* out, std::string* error);

// The order the open package plays: its running_order_entry read, or running_order_builtin when
// it has none (*from_entry tells which; it may be null). 1, or 0 with
// "show.run: WHY" in *error when the entry is there but cannot be read or is damaged.
int running_order_load(RunningOrder* out, bool* from_entry, std::string* error);

// The music is taken to fit the show when it is longer than the show by at most this many
// seconds: a few seconds of sound after the end are let go, more are probably a mistake.
constexpr double running_order_music_slack = 3.0;

// Checks a sound order against the open package and the soundtrack, and returns in this order:
// problems for an animation that is missing or cannot be loaded (as load_animation_through loads
// it: its line per picture is printed unless the caller turned that off with
// pcx_report_pictures) and for a row's frame at or past its animation's frame count (every row's,
// so also the frame a row runs toward); warnings for fade windows that never apply or that leave
// a scene of their animation black (a fade out applies to every later pass of its animation, so
// one that comes back after it comes back black), for a dark animation that no fade brings up,
// when music_seconds is not negative for music shorter than the show or longer by more than
// running_order_music_slack, and last for .ani entries of the package that no row plays.
std::vector<RunningOrderFinding> running_order_check(const RunningOrder& order, double music_seconds);
