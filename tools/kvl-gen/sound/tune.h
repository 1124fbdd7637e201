// tune.h -- a soundtrack's text (TUNE.json, docs/tune-format.md): the sections of a soundtrack in
// seconds, each with its chords and the synthesiser's styles, read with the line and field of
// every problem, for kvl-gen --tune.
#pragma once
#include <string>
#include <vector>

#include "sound/synth.h"

// The version the "format" field carries; a text of another version is refused.
constexpr int tune_text_format = 1;

// A soundtrack is at most this long: the synthesiser holds it whole in memory several times over.
constexpr double tune_max_seconds = 600;

// One section as the text gives it; music.chords is set by tune_sections.
struct TuneSection {
    double      seconds;
    std::string chords;
    SceneMusic  music;
    double      quiet;   // seconds into the section from which the drums and bass rest; seconds when they play on
};

struct Tune {
    std::vector<TuneSection> sections;
    double                   length = 0;   // the sections' seconds together
};

// Reads a tune's text; shown names it in messages. 1, or 0 with one message in *error:
// "SHOWN:LINE: FIELD: what is wrong" ("SHOWN:LINE:COLUMN: ..." for a syntax error).
int tune_text_read(const std::string& text, const std::string& shown, Tune* out, std::string* error);

// The tune's sections for write_soundtrack_sections, in soundtrack time; their chords point into
// tune, which must outlive them unchanged.
std::vector<SoundtrackSection> tune_sections(const Tune& tune);

// kvl-gen --tune: reads the tune text at tune_path and writes its soundtrack as MP3 to mp3_path
// (write_soundtrack_sections). 1, or 0 with one message in *error (a text that cannot be read or
// has a problem, a file that cannot be written).
int tune_write_soundtrack(const std::string& tune_path, const std::string& mp3_path, bool progress_on_terminal,
                          std::string* error);
