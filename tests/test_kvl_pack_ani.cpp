// test_kvl_pack_ani.cpp -- "kvl-pack check" on packages with animations: parsing, pictures, show
// frames, and the running order against the package and its soundtrack.
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "helpers/mp3_bytes.h"

namespace {

// The tool's exit code (from WEXITSTATUS), or -1 when popen fails or the process does not end
// normally; out holds only its standard output.
struct CheckRun {
    int status;
    std::string out;
};

// Writes the package and runs the tool's check on it, with the options given; standard error is
// kept out of the output.
CheckRun check(const FixtureEntries& entries, std::string* path_out = nullptr, const std::string& options = "")
{
    // Every call writes to the same fixture name, so runs share one file, which is removed once
    // the tool has finished with it.
    const std::string path = fixture_path("check.dat");
    write_file(path, package_bytes(entries));
    if (path_out) *path_out = path;
    // The path is wrapped in single quotes for the shell, while options are pasted in as they are.
    // Redirecting standard error leaves only the check's report lines in out.
    const std::string command = std::string(KVL_BIN_DIR) + "/kvl-pack check '" + path + "' " + options + " 2>/dev/null";
    // If popen fails, this default of status -1 and empty output is returned.
    CheckRun r{-1, ""};
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) r.out += buffer;
    // pclose gives a wait status rather than an exit code; a tool killed by a signal shows up as
    // -1, so it can never match an expected 0 or 1.
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::remove(path.c_str());
    return r;
}

// Builds an object whose x and y arrays have one entry per frame, all set to (1.5, 2.5), so its
// record length follows the frame count.
AniObject object(const std::string& name, int frames)
{
    AniObject o;
    o.name = name;
    o.x.assign(frames, 1.5f);
    o.y.assign(frames, 2.5f);
    return o;
}

// Header only: the given frame count and no object records.
Bytes header_only(int frames) { return ani_file("x", frames, {}); }

}  // namespace

// Picture f/two.pcx is 1 wide and 10923 high, with 10923 pixel bytes. empty.ani, with zero frames
// and no objects, must also be accepted.
TEST(KvlPackCheck, SoundAnimationsPassWithOnlyTheToolsOwnLine)
{
    // The largest picture the loader takes (10923 a side, its square 16384) passes too.
    std::string path;
    const CheckRun r = check({{"a.ani", ani_file("f", 3, {object("one", 3), object("two", 3)})},
                         {"f/one.pcx", pcx_picture(4, 3, Bytes(12, 5))},
                         {"f/two.pcx", pcx_picture(1, 10923, Bytes(10923, 6))},
                         {"empty.ani", header_only(0)}},
                        &path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, path + ": ok 4 entries\n");   // no decoder lines
}

TEST(KvlPackCheck, ReportsDamagedAnimations)
{
    const Bytes good = ani_file("f", 3, {object("one", 3), object("two", 3)});
    const Bytes one = pcx_picture(4, 3, Bytes(12, 5));
    const Bytes two = pcx_picture(2, 5, Bytes(10, 6));
    Bytes no_zero = good;
    // Overwriting the first 9 bytes with 'f' leaves the folder field with no terminating zero.
    for (int i = 0; i < 9; ++i) no_zero[i] = 'f';
    const Bytes cut(good.begin(), good.end() - 1);
    Bytes more_objects = good;
    // Changing byte 11 makes the header claim one more object than has records. Going by the
    // expected lines, that raises the need from 117 to 169 bytes, so each 3-frame object record
    // takes 52 bytes.
    more_objects[11] = 4;
    // A 4-bit PCX header, which the expected line says the check cannot decode.
    PcxSpec four_bit;
    four_bit.x_max = 3;
    four_bit.y_max = 2;
    four_bit.bits = 4;

    // Each problem is only the start of a line, checked after the "path: " prefix, so the wording
    // after it can grow without breaking the test.
    const struct {
        const char* name;
        FixtureEntries entries;
        std::vector<std::string> problems;   // the start of each line, in order
    } cases[] = {
        {"short header", {{"a.ani", Bytes(12, 0)}}, {"\"a.ani\": 12 bytes, shorter than the 13-byte header"}},
        {"folder without zero byte", {{"a.ani", no_zero}}, {"\"a.ani\": folder field without its zero byte"}},
        {"one byte short", {{"a.ani", cut}, {"f/one.pcx", one}, {"f/two.pcx", two}},
         {"\"a.ani\": 3 frames and 2 objects need 117 bytes but the file has 116"}},
        {"more objects than records", {{"a.ani", more_objects}, {"f/one.pcx", one}, {"f/two.pcx", two}},
         {"\"a.ani\": 3 frames and 3 objects need 169 bytes but the file has 117"}},
        {"pictures missing and undecodable",
         {{"a.ani", good}, {"b.ani", good}, {"f/two.pcx", pcx_file(four_bit, Bytes(12, 0))}},
         {"\"a.ani\": objects[0]: picture \"f/one.pcx\" missing; add f/one.png to the show folder",
          "\"a.ani\": objects[1]: picture \"f/two.pcx\" cannot be decoded",
          "\"b.ani\": objects[0]: picture \"f/one.pcx\" missing; add f/one.png to the show folder",
          "\"b.ani\": objects[1]: picture \"f/two.pcx\" cannot be decoded"}},
        {"picture too large", {{"a.ani", good}, {"f/one.pcx", one}, {"f/two.pcx", pcx_picture(10924, 1, Bytes(10924, 1))}},
         {"\"a.ani\": objects[1]: picture \"f/two.pcx\" 10924x1 is too large for its squares (larger side at most 10923)"}},
    };
    // Every case must exit 1 and print exactly one line per listed problem, in the same order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path;
        const CheckRun r = check(c.entries, &path);
        EXPECT_EQ(r.status, 1);
        std::vector<std::string> lines;
        // Splits the output at each newline; any text after the last newline is not counted as a
        // line.
        for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(r.out.substr(at, end - at));
        ASSERT_EQ(lines.size(), c.problems.size()) << r.out;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].rfind(path + ": " + c.problems[i], 0), 0u) << lines[i];
    }
}

// The tool checks the built-in show's animations against the largest frame the schedule asks of
// each. An animation needs more frames than that frame number, not just as many.
TEST(KvlPackCheck, ShowAnimationsNeedMoreFramesThanTheScheduleAsks)
{
    // Every show entry with exactly one frame more than asked passes; one frame fewer fails each.
    for (int short_by : {0, 1}) {
        // short_by 1 gives each animation exactly the largest scheduled frame as its count, which
        // must fail; short_by 0 gives one frame more, which must pass.
        SCOPED_TRACE(short_by ? "at the largest frame" : "one past it");
        FixtureEntries entries;
        for (int a = 0; a < show_animation_count; ++a) entries.push_back({show_animation_names[a], header_only(show_largest_scheduled_frame(a) + 1 - short_by)});
        std::string path;
        const CheckRun r = check(entries, &path);
        EXPECT_EQ(r.status, short_by);
        if (short_by) {
            // For example, fanclub.ani with 11 frames must fail because the schedule asks for
            // frame 11.
            EXPECT_NE(r.out.find(path + ": \"fanclub.ani\": 11 frames; the show needs more than 11\n"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find(path + ": \"roruve.ani\": 1 frames; the show needs more than 1\n"), std::string::npos) << r.out;
            int lines = 0;
            for (char ch : r.out) lines += ch == '\n';
            // Only problem lines are printed on failure, with no final "ok" line, so 12 lines
            // means one line per failing show animation.
            EXPECT_EQ(lines, 12);
        }
    }

    // A package with some of the show's animations is meant for the show: a missing one is a
    // problem, and the others are still held to their frame counts.
    FixtureEntries eleven;
    // Starting at index 1 leaves out the first show animation, which the expected line shows is
    // fanclub.ani.
    for (int a = 1; a < show_animation_count; ++a) eleven.push_back({show_animation_names[a], header_only(show_largest_scheduled_frame(a) + 1)});
    std::string path;
    const CheckRun r = check(eleven, &path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, path + ": \"fanclub.ani\": missing; the show loads it\n");

    // A package with none of them is not the show's, and nothing is asked of it.
    EXPECT_EQ(check({{"other.ani", header_only(1)}}).status, 0);
}

namespace {

// The lines of a check's output without the package path before each.
std::vector<std::string> lines_of(const CheckRun& r, const std::string& path)
{
    // Lines that start with "path: " lose that prefix; other lines are kept as they are.
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = r.out.substr(at, end - at);
        if (line.rfind(path + ": ", 0) == 0) line = line.substr(path.size() + 2);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST(KvlPackCheck, RunningOrderAgainstThePackage)
{
    // a.ani has 5 frames, b.ani 3; the order plays a from 0, b from 10, a again from 20.
    const FixtureEntries animations = {{"a.ani", header_only(5)}, {"b.ani", header_only(3)}};
    // Each row reads as {time, index into names, frame}, with -1 ending the order, so rows[1]
    // plays a.ani at frame a_frame. The 29.5 s value is the one the warnings quote as the end of
    // a.ani's last scene.
    const auto order = [](std::vector<std::string> names, float a_frame, std::vector<OrderFade> fades = {}, int dark = -1) {
        return Entry{"show.run", running_order_bytes(names, {{0, 0, 0}, {5, 0, a_frame}, {10, 1, 0}, {20, 0, 1}, {30, -1, 0}},
                                                     29.5f, fades, dark)};
    };
    // The entry is one byte short; the expected line puts the full size at 136 bytes.
    Bytes cut = order({"a.ani", "b.ani"}, 1).data;
    cut.pop_back();
    // Adds the extra entries after a.ani and b.ani, so every case keeps both animations.
    const auto with = [&](std::vector<Entry> more) {
        FixtureEntries e = animations;
        e.insert(e.end(), more.begin(), more.end());
        return e;
    };
    // Unlike the damage tests, lines are compared whole, and the final "ok" line appears whenever
    // only warnings were reported.
    const struct {
        const char* name;
        FixtureEntries entries;
        int status;
        std::vector<std::string> lines;
    } cases[] = {
        {"sound", with({order({"a.ani", "b.ani"}, 4.5f, {{0, 0, 2, true}, {1, 10, 11, true}}, 1)}), 0, {"ok 3 entries"}},
        {"frame at the frame count", with({order({"a.ani", "b.ani"}, 5)}), 1,
         {"\"show.run\": rows[1]: frame 5 of \"a.ani\", which has 5 frames: a row's frame must be below 5"}},
        {"animation missing", with({order({"a.ani", "c.ani"}, 1)}), 1,
         {"\"show.run\": rows[2]: \"c.ani\" is not in the package", "\"b.ani\": warning: no row of the running order plays it"}},
        {"name without .ani", {{"a.ani", header_only(5)}, {"c.ani", header_only(3)}, order({"a.ani", "c"}, 1)}, 1,
         {"\"show.run\": rows[2]: \"c\" is not in the package; did you mean \"c.ani\"?",
          "\"c.ani\": warning: no row of the running order plays it"}},
        {"no animation", with({{"c.txt", {1, 2}}, order({"a.ani", "c.txt"}, 1)}), 1,
         {"\"show.run\": rows[2]: \"c.txt\" cannot be loaded: shorter than its header",
          "\"b.ani\": warning: no row of the running order plays it"}},
        {"damaged entry", with({{"show.run", cut}}), 1,
         {"\"show.run\": 2 animations, 5 rows and 0 fade windows take 136 bytes, the entry has 135"}},
        {"warnings only",
         with({{"z.ani", header_only(2)},
               order({"a.ani", "b.ani"}, 1, {{1, 0, 5, true}, {1, 25, 28, false}, {1, 20, 21, true}, {0, 5, 9, false}}, 0)}),
         0,
         {"\"show.run\": fades[0]: warning: \"b.ani\" plays at no time before 5 s; this fade in never applies",
          "\"show.run\": fades[1]: warning: \"b.ani\" plays at no time after 25 s; this fade out never applies",
          "\"show.run\": fades[2]: warning: \"b.ani\" shows black from 10 s to 20 s: this fade in starts at 20 s, after that scene ends",
          "\"show.run\": fades[3]: warning: \"a.ani\" shows black from 20 s to 29.5 s: this fade out ends at 9 s, before that scene starts",
          "\"show.run\": dark: warning: \"a.ani\" comes in black at its scene change and no fade in brings it up; add one",
          "\"z.ani\": warning: no row of the running order plays it", "ok 4 entries"}},
    };
    // Both the exit code and the full list of lines, with the path removed, must match.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path;
        const CheckRun r = check(c.entries, &path);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_EQ(lines_of(r, path), c.lines);
    }
}

// There are 12 show animations, each one frame past its largest scheduled frame. The extra
// baba8.ani only draws an unplayed warning, and the count comes to 13 entries.
TEST(KvlPackCheck, BuiltinShowWarnsOfAnAnimationItNeverPlays)
{
    FixtureEntries entries;
    for (int a = 0; a < show_animation_count; ++a)
        entries.push_back({show_animation_names[a], header_only(show_largest_scheduled_frame(a) + 1)});
    entries.push_back({"baba8.ani", header_only(1)});
    std::string path;
    const CheckRun r = check(entries, &path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lines_of(r, path), (std::vector<std::string>{"\"baba8.ani\": warning: no row of the running order plays it",
                                                           "ok 13 entries"}));
}

TEST(KvlPackCheck, MusicShorterOrMuchLongerThanTheShow)
{
    // The show ends at 4.5 s; the music may go on up to 3 s longer.
    const FixtureEntries entries = {{"a.ani", header_only(5)},
                                    {"show.run", running_order_bytes({"a.ani"}, {{0, 0, 0}, {5, -1, 0}}, 4.5f)}};
    // The show ends at 4.5 s. Music of 2 s ends 2.5 s early, and music of 8 s runs 3.5 s past the
    // 3 s allowance; lengths from 4.5 s to 7 s report nothing.
    const struct { double seconds; std::vector<std::string> lines; } cases[] = {
        {2.0, {"\"show.run\": end: warning: the music ends at 2.00 s, 2.50 s before the show does; the rest plays in silence"}},
        {4.5, {}},
        {7.0, {}},
        {8.0, {"\"show.run\": end: warning: the music goes on for 3.50 s after the show ends (8.00 s long); "
               "end the show later or shorten the music"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const int rate = 8000;
        const std::string music = fixture_path("music.mp3");
        // A mono 440 tone at 8000 samples per second, with seconds times rate samples, so its
        // length in seconds is exact before encoding.
        write_file(music, encode_mp3(tone(rate, 1, static_cast<int>(c.seconds * rate), 440, 440), rate, 1, 32));
        std::string path;
        // The music is given to the tool as an option rather than as a package entry, so the entry
        // count stays at 2.
        const CheckRun r = check(entries, &path, "--music '" + music + "'");
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> lines = c.lines;
        // Music warnings are never errors, so every case ends with the same "ok" line.
        lines.push_back("ok 2 entries");
        EXPECT_EQ(lines_of(r, path), lines);
    }
}
