// show_table.h -- the generated show as one table: its scenes in show order, each with the
// function that builds it, its rows and fades in scene time, and the character of its section of
// the soundtrack. The show times of every scene, the package's running order, the soundtrack's
// sections and the times each scene's motion is sampled at all follow from it; nothing else in
// the generator knows when a scene plays.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "show/running_order.h"

struct Scene;
struct SceneSlot;

// From `time` seconds into its scene, the animation runs from `frame` toward the next row's frame
// or, for the scene's last row, toward its frame count by the end of the scene.
struct SceneRow {
    float time;
    float frame;
};

// A palette fade in scene time, with the meaning of the show's fade windows: a fade in runs from
// black at `from` to full at `to`, a fade out the other way.
struct SceneFade {
    float from;
    float to;
    bool  fade_in;
};

// What the scene's section of the soundtrack is. The opening builds up to its groove; a plain
// section comes in on a cymbal and leads into the next by its ending; the finale is the show's
// farewell, under the soundtrack's own fade to silence at the end.
enum class SectionKind { opening, plain, finale };

// How a section leads into the next, over its last beats (sound/synth.cpp): a roll on the snare
// (its last beat); a noise sweep rising to the change, the kick dropping out (its last bar); a
// stop-time break, the band hitting together on one, the and of two and the and of three and
// resting between (its last bar); the bass alone under soft hats (its last bar); a
// breath, the band resting under one soft held chord (its last two beats).
enum class SectionEnding { fill, riser, stop, bass_alone, breath };

struct SceneMusic {
    SectionKind   kind;
    const char*   chords;       // one chord a bar (two seconds), e.g. "Am F C G"
    int           drums;        // drum pattern, bass pattern, harmony and lead styles (sound/synth.cpp)
    int           bass;
    int           harmony;
    int           lead;
    bool          sharp_f;      // the scale has F sharp instead of F
    double        lead_level;
    std::uint32_t seed;         // of the made-up melodies
    double        groove = 0;   // the opening: seconds into it at which the groove comes in
    SectionEnding ending = SectionEnding::fill;
    int           key = 0;      // semitones the whole section sounds above its chords as written, -6 to 6
    double        level = 1;    // of the whole section against the others: 0.5 is about 6 dB quieter
};

struct SceneEntry {
    const char*            name;     // the animation's entry stem and picture folder, at most 8 characters
    Scene                  (*build)(const SceneSlot& slot);
    float                  length;   // seconds from the scene's start to the next scene's
    std::vector<SceneRow>  rows;     // in ascending time, the first at 0
    std::vector<SceneFade> fades;
    bool                   dark;     // its scene change loads the palette black; a fade in brings it up
    SceneMusic             music;
};

// The scenes of the generated show, in show order.
const std::vector<SceneEntry>& show_table();

// The show ends this long before its last scene would: its last pass is drawn inside that scene.
constexpr double show_table_tail = 0.05;

// The show draws a scene's last stored frame from its time until the cut, the spline holding
// still there; so each scene ends on a row of its own this long before the cut (the last scene,
// before the show's end), with one frame left to run, and its motion runs on to within one
// picture of the next scene.
constexpr double show_table_close = 1.0 / 60;
// Every scene has at least this many frames, spread over its rows up to the closing one.
constexpr int show_table_least_frames = 48;

// One scene's place in the show, worked out from the table: what SceneBuilder samples its motion
// by. rows are the scene's rows in show time, its closing row show_table_close before its end (its
// frames after the last row at about six a second), then the row that closes it (the next
// scene's first row, or the show's closing row); start is the show time of its first row.
struct SceneSlot {
    std::string                name;
    int                        index;         // in show_table()
    double                     start;
    int                        frame_count;   // more than the rows name, at least 48, about six a second in the last row
    std::vector<ScheduleEntry> rows;
};

// The slot of every scene of a table (show_table(), or another for a test), in show order.
std::vector<SceneSlot> show_table_slots(const std::vector<SceneEntry>& table);

// The show time at which a scene shows fractional frame `frame`, for a frame between 0 and its
// frame count, by the show's own arithmetic: what SceneBuilder samples the motion at.
double show_time_of_frame(const SceneSlot& slot, double frame);

// The same as scene time, seconds since the scene's start: the time its motion is written in.
double scene_time_of_frame(const SceneSlot& slot, double frame);

// The running order of a table: what the generated package carries (running_order_entry). Its
// fades are in the table's order, the scenes' own in the order each scene lists them.
RunningOrder show_table_order(const std::vector<SceneEntry>& table);

// The show time at which a table's show closes: the sum of its scenes' lengths.
double show_table_length(const std::vector<SceneEntry>& table);
