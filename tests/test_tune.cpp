// test_tune.cpp -- the tune text: a maker's text to the synthesiser's sections, the place and
// reason of its mistakes, the soundtrack it writes, and its place in a show folder.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "mp3_length.h"
#include "show_folder.h"
#include "sound/tune.h"

namespace {

// Reads the whole file through its stream buffer into one string. A path that cannot be opened
// gives empty text, which the parse or comparison that follows then fails on. The last test also
// uses it to compare two MP3 files byte for byte.
std::string file_text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(Tune, TheExampleGivesItsSectionsInSoundtrackTime)
{
    Tune tune;
    std::string error;
    // KVL_SOURCE_DIR is joined to the path literal at compile time, so the build must define it as
    // a string literal. The second argument is the name that error messages show in front of the
    // line number.
    ASSERT_EQ(tune_text_read(file_text(KVL_SOURCE_DIR "/examples/little-show/tune.json"), "tune.json", &tune, &error), 1) << error;
    // 20 s is the sum of the three sections' lengths: 8 + 6 + 6.
    EXPECT_DOUBLE_EQ(tune.length, 20.0);
    const std::vector<SoundtrackSection> sections = tune_sections(tune);
    ASSERT_EQ(sections.size(), 3u);
    // The starts and ends run on from one section to the next: 0 to 8, 8 to 14, 14 to 20. Only the
    // opening has a nonzero groove.
    const struct { double start, end; SectionKind kind; const char* chords; int drums, harmony, lead; double groove; } want[] = {
        {0, 8, SectionKind::opening, "C Am F G", 1, 0, 3, 4},
        {8, 14, SectionKind::plain, "F G C", 2, 2, 2, 0},
        {14, 20, SectionKind::finale, "F G A", 1, 3, 5, 0},
    };
    for (std::size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(i);
        const SoundtrackSection& s = sections[i];
        EXPECT_DOUBLE_EQ(s.start, want[i].start);
        EXPECT_DOUBLE_EQ(s.end, want[i].end);
        EXPECT_DOUBLE_EQ(s.quiet, want[i].end);   // no "quiet": the drums play to the end
        EXPECT_EQ(s.music.kind, want[i].kind);
        EXPECT_STREQ(s.music.chords, want[i].chords);
        EXPECT_EQ(s.music.drums, want[i].drums);
        EXPECT_EQ(s.music.harmony, want[i].harmony);
        EXPECT_EQ(s.music.lead, want[i].lead);
        EXPECT_DOUBLE_EQ(s.music.groove, want[i].groove);
        // Every section of the example expects 0.8. The second text shows that a given "level"
        // replaces it.
        EXPECT_DOUBLE_EQ(s.music.lead_level, 0.8);
        EXPECT_FALSE(s.music.sharp_f);
    }
    EXPECT_NE(sections[0].music.seed, sections[1].music.seed);   // each section a tune of its own

    // The optional fields, given.
    const std::string text = R"({"format": 1, "sections": [{"seconds": 3.5, "chords": "Em C", "sharp_f": true,
        "level": 1.5, "seed": 7, "quiet": 2, "ending": "bass_alone", "key": -3, "gain": 0.5}]})";
    // The same Tune is read into again. The check looks at the first section, which is the text's
    // only section.
    ASSERT_EQ(tune_text_read(text, "t.json", &tune, &error), 1) << error;
    const SoundtrackSection s = tune_sections(tune)[0];
    // "quiet": 2 puts s.quiet at 2, before the section's end at 3.5, where it would sit if the
    // field were left out.
    EXPECT_DOUBLE_EQ(s.quiet, 2.0);
    EXPECT_TRUE(s.music.sharp_f);
    // The text's "level" lands in lead_level, while its "gain" lands in music.level: the names
    // differ between the text and the struct.
    EXPECT_DOUBLE_EQ(s.music.lead_level, 1.5);
    EXPECT_EQ(s.music.seed, 7u);
    EXPECT_EQ(s.music.ending, SectionEnding::bass_alone);
    EXPECT_EQ(s.music.key, -3);
    EXPECT_DOUBLE_EQ(s.music.level, 0.5);
}

TEST(Tune, MistakesNameTheLineAndField)
{
    // This rule follows every "is no chord" message. The table entries check only the part before
    // it; the full message is compared once, further down.
    const std::string chord_rule = "a letter A to G, then # or b if need be, then nothing (major), m, 7, maj7, m7 or sus4";
    // Each entry is the second section of a two-section text, hence sections[1]. The first section
    // lasts 2.5 s, so the 598 s case passes the 600 s cap. Each message is checked as a prefix
    // only.
    const struct { const char* section; const char* message; } cases[] = {
        {R"({"seconds": 2, "chords": "Am Hm"})", "sections[1].chords: \"Hm\" is no chord: " },
        {R"({"seconds": 2, "chords": "Cmin"})", "sections[1].chords: \"Cmin\" is no chord: "},
        {R"({"seconds": 2, "chords": "  "})", "sections[1].chords: names no chord"},
        {R"({"seconds": 2, "chords": ["C"]})", "sections[1].chords: must be the chords as text, one a bar: \"Am F C G\", not a list"},
        {R"({"seconds": 2})", "sections[1]: the field \"chords\" is missing"},
        {R"({"seconds": 0, "chords": "C"})", "sections[1].seconds: must be above 0"},
        {R"({"seconds": 598, "chords": "C"})", "sections[1].seconds: the sections last 601 s to here; a tune lasts at most 600 s"},
        {R"({"seconds": 2, "chords": "C", "drums": 8})", "sections[1].drums: must be a drums style from 0 to 7"},
        {R"({"seconds": 2, "chords": "C", "lead": -1})", "sections[1].lead: must be a lead style from 0 to 5"},
        {R"({"seconds": 2, "chords": "C", "kind": "intro"})", "sections[1].kind: must be \"opening\", \"plain\" or \"finale\", not \"intro\""},
        {R"({"seconds": 2, "chords": "C", "groove": 1})", "sections[1].groove: belongs to an opening: give \"kind\": \"opening\", or leave it out"},
        {R"({"seconds": 2, "chords": "C", "kind": "opening", "groove": 3})", "sections[1].groove: must be from 0 to the section's seconds"},
        {R"({"seconds": 2, "chords": "C", "quiet": -1})", "sections[1].quiet: must be from 0 to the section's seconds"},
        {R"({"seconds": 2, "chords": "C", "ending": "roll"})", "sections[1].ending: must be \"fill\", \"riser\", \"stop\", \"bass_alone\" or \"breath\", not \"roll\""},
        {R"({"seconds": 2, "chords": "C", "key": 7})", "sections[1].key: must be a key from -6 to 6"},
        {R"({"seconds": 2, "chords": "C", "gain": 3})", "sections[1].gain: must be from 0 to 2 (1 when left out)"},
        {R"({"seconds": 2, "chords": "C", "tempo": 90})", "sections[1].tempo: unknown field (the fields here are seconds, chords, kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        // The second section sits on line 3.
        const std::string text = std::string("{\"format\": 1, \"sections\": [\n{\"seconds\": 2.5, \"chords\": \"C\"},\n") +
                                 c.section + "\n]}";
        Tune tune;
        std::string error;
        EXPECT_EQ(tune_text_read(text, "tune.json", &tune, &error), 0);
        // rfind(prefix, 0) == 0 is a starts-with test. Every message begins with the shown name
        // and the line of the offending section.
        EXPECT_EQ(error.rfind(std::string("tune.json:3: ") + c.message, 0), 0u) << error;
        // A text that fails leaves no sections behind, so the tune is never left half filled.
        EXPECT_TRUE(tune.sections.empty());
    }
    Tune tune;
    std::string error;
    EXPECT_EQ(tune_text_read("{\"format\": 1, \"sections\": [\n{\"seconds\": 2, \"chords\": \"Hm\"}]}", "t", &tune, &error), 0);
    EXPECT_EQ(error, "t:2: sections[0].chords: \"Hm\" is no chord: " + chord_rule);
    EXPECT_EQ(tune_text_read(R"({"format": 2, "sections": []})", "t", &tune, &error), 0);
    EXPECT_EQ(error, "t:1: format: is 2; this program reads format 1");
    EXPECT_EQ(tune_text_read(R"({"format": 1, "sections": []})", "t", &tune, &error), 0);
    EXPECT_EQ(error, "t:1: sections: must be a list of one section or more, not an empty list");
    EXPECT_EQ(tune_text_read("{\"format\": 1,\n \"sections\": [}", "t", &tune, &error), 0);
    EXPECT_EQ(error.rfind("t:2:", 0), 0u) << error;
}

TEST(Tune, WritesAnMp3AsLongAsItsSectionsTheSameEveryTime)
{
    // testing::TempDir() ends in a path separator, so file names are joined to it directly.
    const std::string dir = testing::TempDir();
    const std::string text_path = dir + "tune-test.json", a = dir + "tune-a.mp3", b = dir + "tune-b.mp3";
    std::ofstream(text_path) << R"({"format": 1, "sections": [
        {"seconds": 1.5, "kind": "opening", "chords": "Am F", "drums": 1, "bass": 1, "lead": 2, "groove": 1},
        {"seconds": 2, "kind": "finale", "chords": "F G A", "harmony": 2, "lead": 5}]})";
    std::string error;
    ASSERT_EQ(tune_write_soundtrack(text_path, a, false, &error), 1) << error;
    ASSERT_EQ(tune_write_soundtrack(text_path, b, false, &error), 1) << error;
    double seconds = 0;
    ASSERT_EQ(mp3_length(a, &seconds, &error), 1) << error;
    // The sections last 1.5 + 2 = 3.5 s. The tolerance is one sample at 44100 samples a second.
    EXPECT_NEAR(seconds, 3.5, 1.0 / 44100);
    // Two writes from the same text must give identical bytes, so nothing in the output may vary
    // from run to run.
    EXPECT_EQ(file_text(a), file_text(b));

    // A text with a problem writes nothing; a text that is not there says so.
    std::ofstream(text_path) << R"({"format": 1, "sections": [{"seconds": 1, "chords": "X"}]})";
    const std::string c = dir + "tune-c.mp3";
    EXPECT_EQ(tune_write_soundtrack(text_path, c, false, &error), 0);
    EXPECT_EQ(error.rfind(text_path + ":1: sections[0].chords: \"X\" is no chord", 0), 0u) << error;
    // access with F_OK fails when the file does not exist, which shows that nothing was written
    // for the bad text.
    EXPECT_NE(access(c.c_str(), F_OK), 0);
    EXPECT_EQ(tune_write_soundtrack(dir + "no-such-tune.json", c, false, &error), 0);
    EXPECT_EQ(error.rfind("Can't read \"" + dir + "no-such-tune.json\"", 0), 0u) << error;
    // tune-c.mp3 is never made, so only the three files that exist are removed.
    for (const std::string& p : {text_path, a, b}) std::remove(p.c_str());
}

TEST(Tune, AShowFolderKeepsItsTuneOutOfThePackage)
{
    const std::string tune = R"({"format": 1, "sections": [{"seconds": 4, "chords": "C"}]})";
    ShowFolderBuild build;
    // Each file is given as a name with its bytes. The third argument is empty.
    const std::vector<std::string> problems =
        show_folder_to_package("my", {{"tune.json", {tune.begin(), tune.end()}}, {"notes.txt", {'h', 'i'}}}, {}, &build);
    // The message after << is evaluated only when the assertion fails, so problems[0] is read only
    // when problems is not empty.
    ASSERT_TRUE(problems.empty()) << problems[0];
    // tune.json is dropped, and notes.txt is the only entry that goes into the package.
    ASSERT_EQ(build.entries.size(), 1u);
    EXPECT_EQ(build.entries[0].name, "notes.txt");
    EXPECT_TRUE(build.skipped.empty());   // left out without a note: it is the folder's own

    // So no entry may come out of a package as tune.json.
    std::vector<PackFile> files;
    std::string error;
    // The reverse direction refuses any entry that would land as tune.json, returning 0 with the
    // message below.
    EXPECT_EQ(show_folder_from_package({{"tune.json", {'x'}}}, &files, &error), 0);
    EXPECT_EQ(error, "entry \"tune.json\": its file would be tune.json, which a show folder keeps for the text of its "
                     "soundtrack; rename the entry");
}
