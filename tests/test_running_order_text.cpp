// test_running_order_text.cpp -- show.json: texts to records, the canonical text both ways, the
// place and reason of every kind of mistake, and the running order in a show folder.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "running_order_text.h"
#include "show_folder.h"

namespace {

// Records are compared as the bytes they write, so equal records give equal entries.
std::vector<std::uint8_t> entry_of(const RunningOrder& o)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_EQ(running_order_write(o, &bytes, &error), 1) << error;
    return bytes;
}

// The text read, as the bytes of its entry; empty with the message in *error when it is refused.
Bytes read_text(const std::string& text, std::string* error = nullptr)
{
    RunningOrder order;
    std::string message;
    // The file name given here starts every message, as "show.json:line: …".
    if (!running_order_text_read(text, "show.json", &order, &message)) {
        if (error) *error = message;
        return {};
    }
    return entry_of(order);
}

// A text of the rows given (each "[t, name, f]"), with the rest after them.
std::string text_of(const std::string& rows, const std::string& rest = "\"end\": 9")
{
    // The default end of 9 falls before the closing row at 10 s that most cases use.
    return "{\"format\": 1, \"rows\": [" + rows + "], " + rest + "}";
}

}  // namespace

TEST(RunningOrderText, TextsGiveTheirRecords)
{
    // The second text shows that comments of both kinds are allowed, a fade's fields can come in
    // any order, and 1e1 or 6.0 read as plain numbers. In the third, an empty fades list and a
    // null dark give the same entry as leaving them out.
    const struct { const char* name; std::string text; Bytes entry; } cases[] = {
        {"one scene", text_of("[0, \"a.ani\", 0], [10, null, 0]"),
         running_order_bytes({"a.ani"}, {{0, 0, 0}, {10, -1, 0}}, 9)},
        {"A B A, fades, dark, comments and any spelling of numbers",
         "// my show\n{\n  \"format\": 1,\n  \"rows\": [[0, \"a.ani\", 0], [6.0, \"a.ani\", 6], [1e1, \"b.ani\", 0.5],\n"
         "           /* again */ [20, \"a.ani\", 5], [30, null, 0.0]],\n  \"end\": 29.5,\n"
         "  \"fades\": [{\"animation\": \"a.ani\", \"from\": 0, \"to\": 1, \"in\": true},\n"
         "            {\"to\": 30, \"in\": false, \"from\": 28, \"animation\": \"a.ani\"},\n"
         "            {\"animation\": \"b.ani\", \"from\": 10, \"to\": 11.25, \"in\": true}],\n  \"dark\": \"b.ani\"\n}\n",
         running_order_bytes({"a.ani", "b.ani"}, {{0, 0, 0}, {6, 0, 6}, {10, 1, 0.5f}, {20, 0, 5}, {30, -1, 0}}, 29.5f,
                             {{0, 0, 1, true}, {0, 28, 30, false}, {1, 10, 11.25f, true}}, 1)},
        {"shortest floats", text_of("[0, \"a.ani\", 0.1], [169.95, null, 0]", "\"end\": 0.3, \"fades\": [], \"dark\": null"),
         running_order_bytes({"a.ani"}, {{0, 0, 0.1f}, {169.95f, -1, 0}}, 0.3f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(read_text(c.text, &error), c.entry) << error;
    }
}

TEST(RunningOrderText, WrittenTextIsCanonicalBothWays)
{
    // Record -> text -> record, and the text again: the built-in order and one of every feature.
    RunningOrder aba;
    aba.animations = {"a.ani", "b.ani"};
    // The closing row sits one float above 30, so its text must be "30.000002" to read back as the
    // same float.
    aba.rows = {{0, 0, 0.1f}, {10, 1, 0}, {20, 0, 5}, {std::nextafter(30.0f, 40.0f), running_order_none, 0}};
    aba.end = 29.95f;
    aba.fades = {{1, 10, 11, true}};
    // Each order is written, read back to the same entry, and written again to the same text.
    for (const RunningOrder& order : {running_order_builtin(), aba}) {
        const std::string text = running_order_text_write(order);
        RunningOrder back;
        std::string error;
        ASSERT_EQ(running_order_text_read(text, "show.json", &back, &error), 1) << error << "\n" << text;
        EXPECT_EQ(entry_of(back), entry_of(order));
        EXPECT_EQ(running_order_text_write(back), text);
    }
    const std::string text = running_order_text_write(aba);
    // Times and frames are written with a decimal point, as in "10.0", except the closing row's
    // frame, which is "0"; this record gets no "dark" field.
    EXPECT_EQ(text,
              "{\n  \"format\": 1,\n  \"rows\": [\n    [0.0, \"a.ani\", 0.1],\n    [10.0, \"b.ani\", 0.0],\n"
              "    [20.0, \"a.ani\", 5.0],\n    [30.000002, null, 0]\n  ],\n  \"end\": 29.95,\n  \"fades\": [\n"
              "    {\"animation\": \"b.ani\", \"from\": 10.0, \"to\": 11.0, \"in\": true}\n  ]\n}\n");
}

TEST(RunningOrderText, MistakesNameTheLineAndField)
{
    const std::string ok_rows = "[0, \"a.ani\", 0], [10, null, 0]";
    std::string many_rows;
    // 1024 rows plus the closing row appended below make 1025, one over the cap.
    for (int i = 0; i < running_order_max_rows; ++i) many_rows += "[" + std::to_string(i) + ", \"a.ani\", 0], ";
    const struct { const char* name; std::string text; const char* message; } cases[] = {
        {"syntax", "{\"format\": 1,\n \"rows\": [[0, \"a.ani\", 0],,]}", "show.json:2:"},
        {"format 2", "{\"format\": 2, \"rows\": [], \"end\": 1}", "show.json:1: format: is 2; this program reads format 1"},
        {"field missing", "{\"format\": 1, \"rows\": [" + ok_rows + "]}", "show.json:1: the field \"end\" is missing"},
        {"unknown field", text_of(ok_rows, "\"end\": 9, \"bpm\": 120"), "show.json:1: bpm: unknown field (the fields here are format, rows, end, fades, dark)"},
        {"field twice", text_of(ok_rows, "\"end\": 9, \"end\": 8"), "show.json:1: end: given twice"},
        {"rows not a list", "{\"format\": 1, \"rows\": {}, \"end\": 9}", "show.json:1: rows: must be a list of rows, not an object"},
        {"row of two", text_of("[0, \"a.ani\"], [10, null, 0]"), "show.json:1: rows[0]: a row is [time, \"entry.ani\", frame], or [time, null, 0] to close the show"},
        {"time a string", text_of("[\"0\", \"a.ani\", 0], [10, null, 0]"), "show.json:1: rows[0][0]: the time must be a number, not a string"},
        {"name a number", text_of("[0, 7, 0], [10, null, 0]"), "show.json:1: rows[0][1]: must be an animation's entry name, or null in the closing row, not a number"},
        {"times descend", "{\"format\": 1, \"rows\": [\n[0, \"a.ani\", 0],\n[5, \"a.ani\", 4],\n[26, \"b.ani\", 0],\n[21, \"b.ani\", 4],\n[30, null, 0]],\n\"end\": 29}",
         "show.json:5: rows[3]: times must ascend: 21 follows 26"},
        {"first row late", text_of("[2, \"a.ani\", 0], [10, null, 0]"), "show.json:1: rows[0]: the first row must be at 0 s, where the show starts, not at 2 s"},
        {"not closed", text_of("[0, \"a.ani\", 0], [10, \"a.ani\", 3]"), "show.json:1: rows[1]: the last row must close the show: [time, null, 0]"},
        {"closed early", text_of("[0, \"a.ani\", 0], [5, null, 0], [10, null, 0]"), "show.json:1: rows[1]: only the last row closes the show"},
        {"closing frame", text_of("[0, \"a.ani\", 0], [10, null, 5]"), "show.json:1: rows[1]: the closing row's frame must be 0, not 5"},
        {"negative frame", text_of("[0, \"a.ani\", -1], [10, null, 0]"), "show.json:1: rows[0]: the frame is -1; it must be a number, 0 or more"},
        {"upper-case name", text_of("[0, \"A.ani\", 0], [10, null, 0]"), "show.json:1: rows[0]: \"A.ani\": name has upper-case letters, which the lookup can never find; use \"a.ani\""},
        {"too many rows", text_of(many_rows + "[2000, null, 0]"), "show.json:1: rows: 1025 rows; a running order holds at most 1024, the closing row included"},
        {"end too early", text_of("[0, \"a.ani\", 0], [5, \"b.ani\", 0], [10, null, 0]", "\"end\": 5"),
         "show.json:1: end: the show must end after its last scene starts (5 s), not at 5"},
        {"end past closing", text_of(ok_rows, "\"end\": 10.5"), "show.json:1: end: 10.5 s is after the closing row at 10 s; end the show at or before it"},
        {"fade of another animation", text_of(ok_rows, "\"end\": 9, \"fades\": [{\"animation\": \"b.ani\", \"from\": 0, \"to\": 1, \"in\": true}]"),
         "show.json:1: fades[0].animation: \"b.ani\" is played by no row; name an animation of the rows"},
        {"fade field missing", text_of(ok_rows, "\"end\": 9, \"fades\": [{\"animation\": \"a.ani\", \"from\": 0, \"in\": true}]"),
         "show.json:1: fades[0]: the field \"to\" is missing"},
        {"fade in not true or false", text_of(ok_rows, "\"end\": 9, \"fades\": [{\"animation\": \"a.ani\", \"from\": 0, \"to\": 1, \"in\": 1}]"),
         "show.json:1: fades[0].in: must be true (a fade in) or false (a fade out), not a number"},
        {"fade backwards", text_of(ok_rows, "\"end\": 9,\n\"fades\": [{\"animation\": \"a.ani\",\n\"from\": 3,\n\"to\": 2, \"in\": false}]"),
         "show.json:4: fades[0].to: must be after from (3 s), not 2"},
        {"dark of another animation", text_of(ok_rows, "\"end\": 9, \"dark\": \"b.ani\""), "show.json:1: dark: \"b.ani\" is played by no row"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // A refused text gives an empty entry along with its message.
        EXPECT_TRUE(read_text(c.text, &error).empty());
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

TEST(RunningOrderText, AShowFolderKeepsTheOrderAsShowJson)
{
    const Bytes entry = running_order_bytes({"a.ani"}, {{0, 0, 0}, {5, -1, 0}}, 4.5f);
    std::vector<PackFile> files;
    std::string error;
    // Going from package to folder, show.run becomes the text show.json, and other files are kept
    // as they are.
    ASSERT_EQ(show_folder_from_package({{"show.run", entry}, {"notes.txt", {'h', 'i'}}}, &files, &error), 1) << error;
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "show.json");
    EXPECT_EQ(std::string(files[0].data.begin(), files[0].data.end()).rfind("{\n  \"format\": 1,\n", 0), 0u);

    ShowFolderBuild build;
    // Going back, show.json turns into the same show.run bytes, and the build records which file
    // each entry came from.
    const std::vector<std::string> problems = show_folder_to_package("my", files, {}, &build);
    ASSERT_TRUE(problems.empty()) << problems[0];
    ASSERT_EQ(build.entries.size(), 2u);
    EXPECT_EQ(build.entries[0].name, "show.run");
    EXPECT_EQ(build.entries[0].data, entry);
    EXPECT_EQ(build.source_of["show.run"], "show.json");
    EXPECT_EQ(build.running_order_lines["end"], 7);
    EXPECT_EQ(show_folder_file_name("show.run"), "show.json");

    // A text that is no sound order is a problem of the folder; an animation that would take the
    // file name is refused on the way out.
    const std::string bad = "{\"format\": 1, \"rows\": [[1, \"a.ani\", 0], [5, null, 0]], \"end\": 4}";
    // Problems in the folder are prefixed with the folder's name and the file's line.
    const std::vector<std::string> found = show_folder_to_package("my", {{"show.json", {bad.begin(), bad.end()}}}, {}, &build);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], "my/show.json:1: rows[0]: the first row must be at 0 s, where the show starts, not at 1 s");
    // An entry named show.ani would be written as show.json, which the folder keeps for the
    // running order, so it is refused.
    EXPECT_EQ(show_folder_from_package({{"show.ani", ani_file("f", 1, {})}}, &files, &error), 0);
    EXPECT_EQ(error, "entry \"show.ani\": its text would be show.json, which a show folder keeps for the running order; "
                     "rename the animation");
}
