// synth.h -- the soundtrack: synthesised, measured, normalised and encoded as MP3.
#pragma once
#include <string>
#include <vector>

#include "show_table.h"

// One section of a soundtrack, at 120 beats a minute (a bar of four beats is 2 s, one chord a
// bar, the chords over again when they run out): from start to end in seconds of the
// soundtrack, in the character music gives it. The drums and bass rest from quiet on (end when
// they play to the end) and the lead a beat before.
struct SoundtrackSection {
    double     start;
    double     end;
    double     quiet;
    SceneMusic music;
};

// How many styles of each kind the synthesiser plays: drums 0 to drums - 1, and so on.
struct SoundtrackStyles {
    int drums, bass, harmony, lead;
};
SoundtrackStyles soundtrack_styles();

// What is wrong with a list of chord names separated by spaces ("Am F C G"), or "" when every
// name is a chord the harmony knows.
std::string soundtrack_chords_problem(const std::string& chords);

// Synthesises the generated show's soundtrack (one section per scene of show_table()) and writes
// it as MP3 to path, whole or not at all (output.h). progress_on_terminal: redraw one percentage
// line on standard error; otherwise print a few plain lines. false with a one-line message in
// *error on failure.
bool write_soundtrack(const std::string& path, bool progress_on_terminal, std::string* error);

// The same for any sections (in ascending time, chords as soundtrack_chords_problem accepts),
// into a soundtrack of length seconds that fades away over its last 2.4 s.
bool write_soundtrack_sections(const std::string& path, const std::vector<SoundtrackSection>& sections, double length,
                               bool progress_on_terminal, std::string* error);
