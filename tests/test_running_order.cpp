// test_running_order.cpp -- the running order: the built-in one against the show's schedule, scenes
// of an animation that comes back, the rules of a sound order, and the entry's bytes both ways with
// every kind of damage.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "show/running_order.h"

namespace {

// A quiet NaN, used below to damage a row's time, the end and the bytes of an entry; the checks
// print it as "nan".
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();

// An order of three scenes, A B A: "a.ani" from 0 (frames 0 to 6 by 10 s), "b.ani" from 10, "a.ani"
// again from 20 at frame 5, closing at 30; a fade in over the first scene and a fade out over the
// last, and "b.ani" dark.
RunningOrder aba()
{
    RunningOrder o;
    o.animations = {"a.ani", "b.ani"};
    // Each row is {time, animation index, frame}. Row 1 goes on with a.ani, so rows 0 and 1 form
    // one scene. The last row, with running_order_none, closes the show at 30 s.
    o.rows = {{0.0f, 0, 0.0f}, {6.0f, 0, 6.0f}, {10.0f, 1, 0.0f}, {20.0f, 0, 5.0f}, {30.0f, running_order_none, 0.0f}};
    // 29.5 lies after the last scene's start (20 s) and not after the closing row (30 s), as the
    // checks require; the damage cases at 20 and 30.5 break each side.
    o.end = 29.5f;
    // Each fade is {animation index, from, to, fade_in}: a.ani fades in over 0 to 1 s and out over
    // 28 to 30 s, and b.ani fades in over 10 to 11 s.
    o.fades = {{0, 0.0f, 1.0f, true}, {0, 28.0f, 30.0f, false}, {1, 10.0f, 11.0f, true}};
    o.dark = 1;
    return o;
}

// Expects the write to succeed and shows its error text if it fails; the test goes on with
// whatever bytes the call left.
std::vector<std::uint8_t> written(const RunningOrder& o)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_EQ(running_order_write(o, &bytes, &error), 1) << error;
    return bytes;
}

// Only the first finding is turned into its line, and it is empty when there is none; the tests
// compare these lines by their start.
std::string first_problem(const RunningOrder& o)
{
    const std::vector<RunningOrderFinding> found = running_order_problems(o);
    return found.empty() ? "" : running_order_finding_line(found.front());
}

}  // namespace

TEST(RunningOrder, BuiltinIsTheTables)
{
    const RunningOrder order = running_order_builtin();
    ASSERT_TRUE(running_order_problems(order).empty()) << first_problem(order);
    ASSERT_EQ(order.animations.size(), std::size_t(show_animation_count));
    for (int a = 0; a < show_animation_count; ++a) EXPECT_EQ(order.animations[a], show_animation_names[a]);
    EXPECT_EQ(order.end, show_end_time);

    // The rows, bit for bit, each naming the table's animation; the closing row names none.
    ASSERT_EQ(order.rows.size(), std::size_t(schedule_row_count));
    for (int i = 0; i < schedule_row_count; ++i) {
        SCOPED_TRACE(i);
        const ScheduleEntry& r = order.rows[i];
        // memcmp compares the bit patterns, so a -0 against a 0, or two NaNs, count as different
        // here, while EXPECT_EQ on floats would judge them otherwise.
        EXPECT_EQ(std::memcmp(&r.time, &show_schedule[i].time, sizeof r.time), 0);
        EXPECT_EQ(std::memcmp(&r.frame, &show_schedule[i].frame, sizeof r.frame), 0);
        // The closing row's animation is running_order_none, which is no index into animations, so
        // only the other rows are looked up.
        if (i + 1 == schedule_row_count)
            EXPECT_EQ(r.animation, running_order_none);
        else
            EXPECT_EQ(order.animations[r.animation], show_animation_names[show_schedule[i].animation]);
    }

    // The fades and the dark scene change name the same animations as the tables.
    ASSERT_EQ(order.fades.size(), std::size_t(show_fade_count));
    for (int k = 0; k < show_fade_count; ++k) {
        // Indices are compared through their names, so the check holds whatever order the record
        // lists its animations in.
        EXPECT_EQ(order.animations[order.fades[k].animation], show_animation_names[show_fades[k].animation]);
        EXPECT_EQ(order.fades[k].from, show_fades[k].from);
        EXPECT_EQ(order.fades[k].to, show_fades[k].to);
        EXPECT_EQ(order.fades[k].fade_in, show_fades[k].fade_in);
    }
    EXPECT_EQ(order.animations[order.dark], show_animation_names[show_dark_scene_change]);
}

TEST(RunningOrder, BuiltinScenesAreTheTablesScenes)
{
    const RunningOrder order = running_order_builtin();
    const std::vector<RunningOrderScene> scenes = running_order_scenes(order);
    // In the built-in order no animation comes back, so there is one scene per animation, in index
    // order.
    ASSERT_EQ(scenes.size(), std::size_t(show_animation_count));
    for (int a = 0; a < show_animation_count; ++a) {
        SCOPED_TRACE(show_animation_names[a]);
        EXPECT_EQ(scenes[a].animation, a);
        EXPECT_EQ(scenes[a].start, show_scene_start(a));
        EXPECT_EQ(scenes[a].end, show_scene_end(a));
        // running_order_largest_frame returns a float, and the table's value is an int, hence the
        // cast.
        EXPECT_EQ(static_cast<int>(running_order_largest_frame(order, a)), show_largest_scheduled_frame(a));
    }
    // first_row and last_row are inclusive: the second scene covers rows 2, 3 and 4.
    EXPECT_EQ(scenes[1].first_row, 2);
    EXPECT_EQ(scenes[1].last_row, 4);
}

TEST(RunningOrder, AnAnimationThatComesBackIsANewScene)
{
    const RunningOrder o = aba();
    ASSERT_EQ(first_problem(o), "");
    const std::vector<RunningOrderScene> scenes = running_order_scenes(o);
    // a.ani comes back at row 3 after b.ani, so it starts a third scene and does not extend the
    // first.
    ASSERT_EQ(scenes.size(), 3u);
    // Each scene ends where the next one starts, and the last at the closing row (30 s), not at
    // the show's end of 29.5 s.
    const struct { float start, end; int animation, first, last; } expected[] = {
        {0, 10, 0, 0, 1}, {10, 20, 1, 2, 2}, {20, 30, 0, 3, 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scenes[i].start, expected[i].start);
        EXPECT_EQ(scenes[i].end, expected[i].end);
        EXPECT_EQ(scenes[i].animation, expected[i].animation);
        EXPECT_EQ(scenes[i].first_row, expected[i].first);
        EXPECT_EQ(scenes[i].last_row, expected[i].last);
    }
    // Each row runs toward the next row's frame when it goes on with the same animation, else
    // toward the frame count, also when the same animation comes back later.
    const struct { float t; int row; float frame; } cases[] = {
        {3.0f, 0, 3.0f}, {8.0f, 1, 6.0f + (40.0f - 6.0f) * 0.5f}, {25.0f, 3, 5.0f + (40.0f - 5.0f) * 0.5f},
        {29.99f, 3, 5.0f + 35.0f * 0.999f}, {30.0f, -1, 0.0f},
    };
    // At 3 s row 0 runs frame 0 to 6 over 0 to 6 s, giving 3. At 8 s row 1 is followed by b.ani,
    // so it runs 6 toward 40 over 6 to 10 s: 6 + 34 × 0.5 = 23. At 25 s row 3 runs 5 to 40 over 20
    // to 30 s, giving 22.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t);
        // At 30 s, the closing row's time, no row plays, and the result is -1.
        ASSERT_EQ(running_order_find_row(o, c.t), c.row);
        if (c.row >= 0) {
            EXPECT_FLOAT_EQ(running_order_frame(o, c.row, c.t, 40), c.frame);
        }
    }
    // The largest frame that a row names for a.ani (rows 0, 1 and 3 name 0, 6 and 5), not its
    // frame count of 40.
    EXPECT_EQ(running_order_largest_frame(o, 0), 6.0f);
    EXPECT_EQ(running_order_animation(o, "b.ani"), 1);
    // A name missing from the list gives -1.
    EXPECT_EQ(running_order_animation(o, "c.ani"), -1);
}

TEST(RunningOrder, FrameTimesAreWhereTheRowsPassThroughAFrame)
{
    // baba4 of the built-in show, 48 frames: 0 to 23 over 89 to 102 s, 23 to 48 over 102 to 104 s.
    const RunningOrder builtin = running_order_builtin();
    // The built-in order's index of baba4 is looked up by its name, not fixed in the test.
    const int baba4 = running_order_animation(builtin, "baba4.ani");
    // A.B.A with a.ani of 40 frames: 0 to 6 over 0 to 6 s, 6 to 40 over 6 to 10 s, 5 to 40 over
    // 20 to 30 s (the show ends at 29.5 s); a row that holds one frame, and one that runs back.
    RunningOrder still = aba();
    // Row 0 holds frame 3 from 0 to 4 s, because row 1 names frame 3 too. Row 1 runs back from 3
    // to 1 over 4 to 5 s. Row 2 runs from 1 toward 40 over 5 to 9 s.
    still.rows = {{0, 0, 3}, {4, 0, 3}, {5, 0, 1}, {9, running_order_none, 0}};
    still.end = 9;
    // For the held row, frame 3 is reported once, at 0 s. Row 1 passes it at 4 s. Row 2 reaches
    // frame 3 after 2 of its 39 frames: 5 + 2/39 × 4 s. Frame 48 of baba4 equals its frame count,
    // so it is never shown.
    const struct { const char* name; const RunningOrder* order; int animation, frame, frame_count; std::vector<double> times; } cases[] = {
        {"baba4 0", &builtin, baba4, 0, 48, {89.0}},
        {"baba4 10", &builtin, baba4, 10, 48, {89.0 + 10.0 / 23.0 * 13.0}},
        {"baba4 23", &builtin, baba4, 23, 48, {102.0}},
        {"baba4 30", &builtin, baba4, 30, 48, {102.0 + 7.0 / 25.0 * 2.0}},
        {"baba4 47", &builtin, baba4, 47, 48, {102.0 + 24.0 / 25.0 * 2.0}},
        {"baba4 48", &builtin, baba4, 48, 48, {}},
        {"held, then run back and forth", &still, 0, 3, 40, {0.0, 4.0, 5.0 + 2.0 / 39.0 * 4.0}},
        {"a comes back", nullptr, 0, 5, 40, {5.0, 20.0}},
        {"past the end", nullptr, 0, 39, 40, {6.0 + 33.0 / 34.0 * 4.0}},
        {"b", nullptr, 1, 20, 40, {10.0 + 20.0 / 40.0 * 10.0}},
    };
    // A case with a null order uses aba(). There, frame 39 in row 3 would fall at 20 + 34/35 × 10
    // ≈ 29.7 s, past the end of 29.5 s, so only row 1's time is expected.
    const RunningOrder order = aba();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> times = running_order_frame_times(c.order ? *c.order : order, c.animation, c.frame, c.frame_count);
        ASSERT_EQ(times.size(), c.times.size());
        // The times are doubles, so a tolerance of 1e-9 leaves room only for rounding.
        for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.times[i], 1e-9);
    }
}

TEST(RunningOrder, ProblemsNameTheField)
{
    // Each case damages a fresh aba() and gives the start of the first problem expected.
    const struct {
        const char* name;
        void (*damage)(RunningOrder&);
        const char* problem;
    } cases[] = {
        {"no rows", [](RunningOrder& o) { o.rows.clear(); }, "rows: needs a row that plays an animation"},
        {"only the closing row", [](RunningOrder& o) { o.rows.erase(o.rows.begin(), o.rows.end() - 1); },
         "rows: needs a row"},
        {"first row late", [](RunningOrder& o) { o.rows[0].time = 2.0f; }, "rows[0]: the first row must be at 0 s"},
        {"time back", [](RunningOrder& o) { o.rows[3].time = 9.0f; }, "rows[3]: times must ascend: 9 follows 10"},
        {"time twice", [](RunningOrder& o) { o.rows[2].time = 6.0f; }, "rows[2]: times must ascend: 6 follows 6"},
        {"NaN time", [](RunningOrder& o) { o.rows[1].time = nan_f; }, "rows[1]: the time is nan"},
        {"infinite frame", [](RunningOrder& o) { o.rows[1].frame = INFINITY; }, "rows[1]: the frame is inf"},
        {"negative frame", [](RunningOrder& o) { o.rows[1].frame = -0.5f; }, "rows[1]: the frame is -0.5"},
        {"no closing row", [](RunningOrder& o) { o.rows.back().animation = 0; }, "rows[4]: the last row must close"},
        {"closing row early", [](RunningOrder& o) { o.rows[2].animation = running_order_none; },
         "rows[2]: only the last row closes"},
        {"closing frame", [](RunningOrder& o) { o.rows.back().frame = 3.0f; }, "rows[4]: the closing row's frame must be 0"},
        {"closing frame -0", [](RunningOrder& o) { o.rows.back().frame = -0.0f; }, "rows[4]: the closing row's frame must be 0"},
        {"animation past the list", [](RunningOrder& o) { o.rows[2].animation = 2; }, "rows[2]: animation 2 is not one of the 2"},
        {"upper-case name", [](RunningOrder& o) { o.animations[1] = "B.ani"; }, "rows[2]: \"B.ani\": name has upper-case"},
        {"name too long", [](RunningOrder& o) { o.animations[1] = std::string(28, 'b'); }, "rows[2]: \"bbbb"},
        {"name twice", [](RunningOrder& o) { o.animations[1] = "a.ani"; }, "rows[2]: \"a.ani\" is listed twice"},
        {"unplayed name", [](RunningOrder& o) { o.animations.push_back("c.ani"); }, "animations[2]: \"c.ani\" is played by no row"},
        {"list out of order", [](RunningOrder& o) { std::swap(o.animations[0], o.animations[1]);
                                                    for (auto& r : o.rows) if (r.animation >= 0) r.animation = 1 - r.animation; },
         "rows[0]: \"a.ani\" is listed after"},
        {"end before the last scene", [](RunningOrder& o) { o.end = 20.0f; }, "end: the show must end after its last scene starts (20 s)"},
        {"end after closing", [](RunningOrder& o) { o.end = 30.5f; }, "end: 30.5 s is after the closing row at 30 s"},
        {"end NaN", [](RunningOrder& o) { o.end = nan_f; }, "end: the show must end after"},
        {"fade of no animation", [](RunningOrder& o) { o.fades[1].animation = 5; }, "fades[1].animation: animation 5 is not one"},
        {"fade backwards", [](RunningOrder& o) { o.fades[2].to = 10.0f; }, "fades[2].to: must be after from (10 s), not 10"},
        {"fade before the show", [](RunningOrder& o) { o.fades[0].from = -1.0f; }, "fades[0].from: -1 is not a time of the show"},
        {"fade past closing", [](RunningOrder& o) { o.fades[1].to = 31.0f; }, "fades[1].to: 31 s is after the closing row at 30 s"},
        {"dark of no animation", [](RunningOrder& o) { o.dark = 2; }, "dark: animation 2 is not one of the 2"},
        {"too many rows", [](RunningOrder& o) { o.rows.resize(running_order_max_rows + 1, o.rows.back()); },
         "rows: 1025 rows; a running order holds at most 1024"},
        {"too many fades", [](RunningOrder& o) { o.fades.resize(running_order_max_fades + 1, o.fades[0]); },
         "fades: 65 fade windows; a running order holds at most 64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunningOrder o = aba();
        c.damage(o);
        const std::string problem = first_problem(o);
        // rfind with position 0 is true only when the problem starts with the expected text.
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
        // The output is filled in advance, so a refused write is seen to leave it untouched and to
        // give exactly the first problem as its error.
        std::vector<std::uint8_t> bytes{1, 2, 3};
        std::string error;
        EXPECT_EQ(running_order_write(o, &bytes, &error), 0);
        EXPECT_EQ(error, problem);
        EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3})) << "a refused write changed its output";
    }
}

TEST(RunningOrder, NumbersReadBackAsTheSameFloat)
{
    // Each number is written as the shortest text that reads back as the same float. The float
    // just below 170 needs 169.99998, and large and small values take an exponent, as in "3e+09".
    const struct { float value; const char* text; } cases[] = {
        {30.0f, "30"}, {169.95f, "169.95"}, {0.1f, "0.1"}, {0.0f, "0"}, {-2.5f, "-2.5"},
        {1e-10f, "1e-10"}, {3e9f, "3e+09"}, {nan_f, "nan"}, {-INFINITY, "-inf"},
        {std::nextafter(170.0f, 0.0f), "169.99998"},
    };
    for (const auto& c : cases) EXPECT_EQ(running_order_number(c.value), c.text);
}

TEST(RunningOrder, EntryBytesAsLaidOutReadAndWriteBack)
{
    // The layout written out on its own (media_bytes.h): reading it gives the record, writing the
    // record the same bytes.
    const Bytes bytes = running_order_bytes({"a.ani", "b.ani"},
                                            {{0, 0, 0}, {6, 0, 6}, {10, 1, 0}, {20, 0, 5}, {30, -1, 0}}, 29.5f,
                                            {{0, 0, 1, true}, {0, 28, 30, false}, {1, 10, 11, true}}, 1);
    RunningOrder read;
    std::string error;
    ASSERT_EQ(running_order_read(bytes.data(), bytes.size(), &read, &error), 1) << error;
    // Reading and then writing gives the same bytes, and so does writing aba(), so the record and
    // the layout agree both ways.
    EXPECT_EQ(written(read), bytes);
    EXPECT_EQ(written(aba()), bytes);

    const std::vector<std::uint8_t> builtin = written(running_order_builtin());
    // The built-in order also writes the bytes that the fixtures keep for it.
    EXPECT_EQ(builtin, builtin_running_order_bytes());
    ASSERT_EQ(running_order_read(builtin.data(), builtin.size(), &read, &error), 1) << error;
    EXPECT_EQ(written(read), builtin);
}

TEST(RunningOrder, DamagedEntriesSayWhy)
{
    const std::vector<std::string> names = {"a.ani", "b.ani"};
    const std::vector<OrderRow> rows = {{0, 0, 0}, {10, 1, 2}, {20, -1, 0}};
    const Bytes good = running_order_bytes(names, rows, 19.5f, {{1, 10, 12, true}});
    // The layout is a 20-byte header, 28 bytes per name, 12 per row and 12 per fade: 20 + 56 + 36
    // + 12 = 124 bytes in all. In the header, 4 holds the version, 6 the animation count, 8 the
    // row count, 10 the fade count, 12 the end, 16 dark, and 18 two zero bytes.
    const std::size_t name_at = 20, row_at = 20 + 2 * 28, fade_at = row_at + 3 * 12;
    // Returns a copy of the good entry with patch written over it at the given offset.
    const auto with = [&](std::size_t at, std::vector<std::uint8_t> patch) {
        Bytes b = good;
        std::memcpy(b.data() + at, patch.data(), patch.size());
        return b;
    };
    // The float's bytes in memory order, so it can be patched in as a field.
    const auto f32 = [](float f) {
        std::vector<std::uint8_t> p(4);
        std::memcpy(p.data(), &f, 4);
        return p;
    };
    Bytes longer = good;
    longer.push_back(0);
    // Counts are little-endian: {1, 1} reads as 257 and {65, 0} as 65. Four rows take 20 + 56 + 48
    // + 12 = 136 bytes. In a row, +8 is the animation, where 0xFFFF is the closing value, and +10
    // two zero bytes; in a fade, +8 is the animation, +10 the fade-in byte and +11 a zero byte.
    const struct { const char* name; Bytes bytes; const char* why; } cases[] = {
        {"empty", {}, "0 bytes, shorter than the 20-byte header"},
        {"header cut", Bytes(good.begin(), good.begin() + 19), "19 bytes, shorter than the 20-byte header"},
        {"bad magic", with(0, {'K', 'V', 'L', 'O'}), "not a running order: it does not start with \"KVRO\""},
        {"version 2", with(4, {2, 0}), "version 2; this program reads version 1"},
        {"animations above the cap", with(6, {1, 1}), "257 animations; at most 256"},
        {"rows above the cap", with(8, {0xFF, 0xFF}), "65535 rows; at most 1024"},
        {"fades above the cap", with(10, {65, 0}), "65 fade windows; at most 64"},
        {"counts beyond the size", with(8, {4, 0}), "2 animations, 4 rows and 1 fade window take 136 bytes, the entry has 124"},
        {"one byte cut", Bytes(good.begin(), good.end() - 1), "2 animations, 3 rows and 1 fade window take 124 bytes, the entry has 123"},
        {"one byte more", longer, "2 animations, 3 rows and 1 fade window take 124 bytes, the entry has 125"},
        {"header padding", with(18, {0, 1}), "the header's last two bytes are not zero"},
        {"name not terminated", with(name_at, std::vector<std::uint8_t>(28, 'a')), "animations[0]: the name has no zero byte"},
        {"bytes after a name", with(name_at + 27, {'x'}), "animations[0]: bytes after the name's zero byte are not zero"},
        {"row padding", with(row_at + 12 + 10, {1, 0}), "rows[1]: its last two bytes are not zero"},
        {"NaN time", with(row_at + 12, f32(nan_f)), "rows[1]: the time is nan"},
        {"times descend", with(row_at + 12, f32(25.0f)), "rows[2]: times must ascend: 20 follows 25"},
        {"first row late", with(row_at, f32(1.0f)), "rows[0]: the first row must be at 0 s"},
        {"closing row first", with(row_at + 8, {0xFF, 0xFF}), "rows[0]: only the last row closes"},
        {"animation past the list", with(row_at + 12 + 8, {2, 0}), "rows[1]: animation 2 is not one of the 2"},
        {"unplayed animation", with(row_at + 12 + 8, {0, 0}), "animations[1]: \"b.ani\" is played by no row"},
        {"fade-in byte", with(fade_at + 10, {2}), "fades[0]: the fade-in byte is 2; it must be 0 or 1"},
        {"fade padding", with(fade_at + 11, {9}), "fades[0]: its last byte is not zero"},
        {"fade of no animation", with(fade_at + 8, {0xFF, 0xFF}), "fades[0].animation: animation 65535 is not one"},
        {"dark of no animation", with(16, {7, 0}), "dark: animation 7 is not one of the 2"},
        {"upper-case name", with(name_at, {'A'}), "rows[0]: \"A.ani\": name has upper-case letters"},
        {"name with a line break and a high byte", with(name_at, {'\n', 0xFF}),
         "rows[0]: \"\\x0a\\xffani\": name has a byte of 128 or more"},
        {"end past closing", with(12, f32(21.0f)), "end: 21 s is after the closing row at 20 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The output starts as aba(), so a refused read is seen to clear it and not leave a
        // partial record.
        RunningOrder out = aba();
        std::string error;
        EXPECT_EQ(running_order_read(c.bytes.data(), c.bytes.size(), &out, &error), 0);
        EXPECT_EQ(error.rfind(c.why, 0), 0u) << error;
        EXPECT_TRUE(out.rows.empty() && out.animations.empty() && out.fades.empty()) << "a refused entry left a record";
    }

    // Every shorter prefix is refused with a reason.
    for (std::size_t n = 0; n < good.size(); ++n) {
        RunningOrder out;
        std::string error;
        ASSERT_EQ(running_order_read(good.data(), n, &out, &error), 0) << n;
        ASSERT_FALSE(error.empty()) << n;
    }
}

TEST(RunningOrder, LoadsTheEntryOrTheBuiltinOrder)
{
    const std::vector<std::uint8_t> builtin = written(running_order_builtin());
    // One animation, two rows and no fades: 20 + 28 + 24 = 72 bytes, which the "damaged" case cuts
    // to 70.
    const Bytes own = running_order_bytes({"a.ani"}, {{0, 0, 0}, {5, -1, 0}}, 4.5f);
    // With no show.run in the package, the built-in order is loaded. A 30000-byte entry is refused
    // for its size alone, before its header is read.
    const struct { const char* name; FixtureEntries entries; bool from_entry; Bytes order; const char* error; } cases[] = {
        {"no entry", {{"a.ani", {1}}}, false, builtin, ""},
        {"its own", {{"a.ani", {1}}, {"show.run", own}}, true, own, ""},
        {"damaged", {{"show.run", Bytes(own.begin(), own.end() - 2)}}, true, {}, "show.run: 1 animation, 2 rows and 0 fade windows take 72 bytes, the entry has 70"},
        {"huge", {{"show.run", Bytes(30000, 0)}}, true, {}, "show.run: 30000 bytes, more than any running order takes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_fixture_package(c.entries);
        RunningOrder order;
        // from_entry starts as the opposite of what is expected, so the test sees that the load
        // sets it every time.
        bool from_entry = !c.from_entry;
        std::string error;
        // The load returns 1 with a record and 0 when the entry is refused; a refused entry still
        // reports that the order came from the entry.
        ASSERT_EQ(running_order_load(&order, &from_entry, &error), c.order.empty() ? 0 : 1) << error;
        EXPECT_EQ(from_entry, c.from_entry);
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        if (!c.order.empty()) {
            // A loaded record is compared by its written bytes.
            EXPECT_EQ(written(order), c.order);
        }
    }
}
