// tune.cpp -- the tune text: a soundtrack's sections read from JSON into the synthesiser's.
#include "sound/tune.h"

#include <cmath>
#include <cstdio>

#include "input_file.h"
#include "json_text.h"

namespace {

const char* const kinds[] = {"opening", "plain", "finale"};
const char* const endings[] = {"fill", "riser", "stop", "bass_alone", "breath"};   // SectionEnding's order

// Each accepted string's index in kinds becomes the SectionKind value through the cast, so
// "opening" gives 0 and "finale" gives 2; a value that is not a string, or a string not in the
// list, is reported at pointer with the value as JSON.
SectionKind read_kind(const JsonText& v, const std::string& pointer)
{
    if (v.is_string())
        for (int k = 0; k < 3; ++k)
            if (v.get_ref<const std::string&>() == kinds[k]) return static_cast<SectionKind>(k);
    json_text_problem(pointer, "must be \"opening\", \"plain\" or \"finale\", not " + v.dump());
}

// Works like read_kind: the index of the matching name in endings is cast to SectionEnding, so
// "stop" gives 2.
SectionEnding read_ending(const JsonText& v, const std::string& pointer)
{
    if (v.is_string())
        for (int k = 0; k < 5; ++k)
            if (v.get_ref<const std::string&>() == endings[k]) return static_cast<SectionEnding>(k);
    json_text_problem(pointer, "must be \"fill\", \"riser\", \"stop\", \"bass_alone\" or \"breath\", not " + v.dump());
}

// A style left out is style 0; one given must be a whole number from 0 to count - 1, so with four
// drum styles "drums" takes 0 to 3.
int read_style(const JsonText& section, const std::string& at, const char* name, int count)
{
    if (!section.contains(name)) return 0;
    return static_cast<int>(json_text_integer(section[name], at + "/" + name, 0, count - 1, (std::string("a ") + name + " style").c_str()));
}

// start is the seconds of all earlier sections, used only for the length limit; index gives the
// default seed.
TuneSection read_section(const JsonText& s, const std::string& at, std::size_t index, double start)
{
    // The first list names the members read unconditionally below, the second those read only when
    // present.
    json_text_members(s, at, {"seconds", "chords"},
                      {"kind", "drums", "bass", "harmony", "lead", "sharp_f", "level", "seed", "groove", "quiet", "ending", "key", "gain"});
    TuneSection out{};
    out.seconds = json_text_number(s["seconds"], at + "/seconds", "the section's length");
    if (!(out.seconds > 0)) json_text_problem(at + "/seconds", "must be above 0");
    // The limit counts the whole tune so far: with start 590.5 and seconds 12 the message says the
    // sections last 603 s, rounded up, against 600.
    if (start + out.seconds > tune_max_seconds)
        json_text_problem(at + "/seconds", "the sections last " + std::to_string(static_cast<int>(std::ceil(start + out.seconds))) +
                                               " s to here; a tune lasts at most " +
                                               std::to_string(static_cast<int>(tune_max_seconds)) + " s");
    if (!s["chords"].is_string())
        json_text_problem(at + "/chords", std::string("must be the chords as text, one a bar: \"Am F C G\", not ") +
                                              json_text_type_name(s["chords"]));
    out.chords = s["chords"].get<std::string>();
    // An empty result means every chord name is one the harmony knows; otherwise that text becomes
    // the problem at /chords.
    const std::string problem = soundtrack_chords_problem(out.chords);
    if (!problem.empty()) json_text_problem(at + "/chords", problem);

    const SoundtrackStyles styles = soundtrack_styles();
    SceneMusic& m = out.music;
    m.kind = s.contains("kind") ? read_kind(s["kind"], at + "/kind") : SectionKind::plain;
    m.drums = read_style(s, at, "drums", styles.drums);
    m.bass = read_style(s, at, "bass", styles.bass);
    m.harmony = read_style(s, at, "harmony", styles.harmony);
    m.lead = read_style(s, at, "lead", styles.lead);
    m.sharp_f = false;
    if (s.contains("sharp_f")) {
        if (!s["sharp_f"].is_boolean())
            json_text_problem(at + "/sharp_f", std::string("must be true (the scale has F sharp) or false, not ") +
                                                   json_text_type_name(s["sharp_f"]));
        m.sharp_f = s["sharp_f"].get<bool>();
    }
    m.lead_level = 0.8;
    if (s.contains("level")) {
        m.lead_level = json_text_number(s["level"], at + "/level", "the lead's level");
        if (!(m.lead_level >= 0 && m.lead_level <= 2)) json_text_problem(at + "/level", "must be from 0 to 2 (0.8 when left out)");
    }
    // Without "seed", each section gets its own seed from its position: section 0 gets 11, section
    // 2 gets 43; a given seed may span the whole unsigned 32-bit range.
    m.seed = static_cast<std::uint32_t>(
        s.contains("seed") ? json_text_integer(s["seed"], at + "/seed", 0, 4294967295LL, "a seed") : 11 + 16 * index);
    m.groove = 0;
    if (s.contains("groove")) {
        // This relies on kind having been read above, so "groove" is refused unless this same
        // section says "kind": "opening".
        if (m.kind != SectionKind::opening)
            json_text_problem(at + "/groove", "belongs to an opening: give \"kind\": \"opening\", or leave it out");
        m.groove = json_text_number(s["groove"], at + "/groove", "the groove's time");
        if (!(m.groove >= 0 && m.groove <= out.seconds))
            json_text_problem(at + "/groove", "must be from 0 to the section's seconds");
    }
    // When ending, key or gain are left out, those fields keep what out{} gave them.
    if (s.contains("ending")) m.ending = read_ending(s["ending"], at + "/ending");
    if (s.contains("key")) m.key = static_cast<int>(json_text_integer(s["key"], at + "/key", -6, 6, "a key"));
    if (s.contains("gain")) {
        m.level = json_text_number(s["gain"], at + "/gain", "the section's gain");
        if (!(m.level >= 0 && m.level <= 2)) json_text_problem(at + "/gain", "must be from 0 to 2 (1 when left out)");
    }
    // By default quiet equals seconds, so the drums and bass play to the section's end.
    out.quiet = out.seconds;
    if (s.contains("quiet")) {
        out.quiet = json_text_number(s["quiet"], at + "/quiet", "the time the drums rest from");
        if (!(out.quiet >= 0 && out.quiet <= out.seconds))
            json_text_problem(at + "/quiet", "must be from 0 to the section's seconds");
    }
    return out;
}

// The format must be exactly the integer tune_text_format, and sections a non-empty list.
void read_document(const JsonText& doc, Tune* out)
{
    json_text_members(doc, "", {"format", "sections"}, {});
    const JsonText& format = doc["format"];
    if (!format.is_number_integer() || format.get<std::int64_t>() != tune_text_format)
        json_text_problem("/format", "is " + format.dump() + "; this program reads format " + std::to_string(tune_text_format));
    const JsonText& sections = doc["sections"];
    if (!sections.is_array() || sections.empty())
        json_text_problem("/sections", std::string("must be a list of one section or more, not ") +
                                           (sections.is_array() ? "an empty list" : json_text_type_name(sections)));
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // out->length still holds the earlier sections' total here, which is this section's start;
        // it grows only after the section has been read.
        out->sections.push_back(read_section(sections[i], "/sections/" + std::to_string(i), i, out->length));
        out->length += out->sections.back().seconds;
    }
}

}  // namespace

// out is reset before reading and again on failure, so a caller never sees a partly read tune.
int tune_text_read(const std::string& text, const std::string& shown, Tune* out, std::string* error)
{
    *out = Tune{};
    JsonDocument doc;
    if (!json_text_read(text, shown, &doc, [out](const JsonText& root) { read_document(root, out); }, error)) {
        *out = Tune{};
        return 0;
    }
    return 1;
}

// Turns each section's own seconds into soundtrack time by a running start: sections of 8 s and 12
// s, the second with quiet 6, give 0 to 8 (quiet 8) and 8 to 20 (quiet 14).
std::vector<SoundtrackSection> tune_sections(const Tune& tune)
{
    std::vector<SoundtrackSection> out;
    double start = 0;
    for (const TuneSection& s : tune.sections) {
        SceneMusic music = s.music;
        // Points at the tune's own string, so changing or destroying tune leaves these chords
        // dangling.
        music.chords = s.chords.c_str();
        out.push_back({start, start + s.seconds, start + s.quiet, music});
        start += s.seconds;
    }
    return out;
}

int tune_write_soundtrack(const std::string& tune_path, const std::string& mp3_path, bool progress_on_terminal,
                          std::string* error)
{
    std::vector<std::uint8_t> bytes;
    Tune tune;
    // Each step runs only if the one before succeeded, and the first failure's message stays in
    // *error; the sections from tune_sections live until the call returns, while tune outlives
    // them.
    if (!read_input_file(tune_path, &bytes, error) ||
        !tune_text_read(std::string(bytes.begin(), bytes.end()), tune_path, &tune, error) ||
        !write_soundtrack_sections(mp3_path, tune_sections(tune), tune.length, progress_on_terminal, error))
        return 0;
    // Printed only after success, as in "out.mp3: 3 sections, 95 s".
    std::printf("%s: %zu section%s, %g s\n", mp3_path.c_str(), tune.sections.size(), tune.sections.size() == 1 ? "" : "s",
                tune.length);
    return 1;
}
