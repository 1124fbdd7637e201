// test_pack.cpp -- making packages: name and path rules, layout, sorting, refusals.
#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"
#include "package/pack.h"
#include "package/package.h"

namespace {

// Copies the text's bytes as the entry's data.
PackFile file(const std::string& name, const std::string& data)
{
    return {name, std::vector<std::uint8_t>(data.begin(), data.end())};
}

}  // namespace

TEST(Pack, NameProblems)
{
    // The 27-character name is the longest accepted; 28 characters are refused below.
    for (const char* good : {"fanclub.ani", "baba/kasi.pcx", "a-b_c.d", "x/y/z", "qqqqqqqqqqqqqqqqqqqqqqqqqqq"}) {
        EXPECT_EQ(pack_name_problem(good), "") << good;
    }
    // Each refusal is checked by a part of its message. For example, an upper-case name is quoted
    // in lower case, a 28-character name cites 27, and the two UTF-8 bytes of "é" cite 128.
    const struct { std::string name; std::string expected_part; } bad[] = {
        {"", "empty"},
        {"Fanclub.ANI", "\"fanclub.ani\""},
        {std::string(28, 'q'), "27"},
        {"caf\xc3\xa9.pcx", "128"},
        {std::string("a\0b", 3), "zero byte"},
        {"/abs", "\"/\""},
        {"a//b", "empty folder"},
        {"a/", "empty folder"},
        {"a\\b", "backslash"},
        {"../x", "\"..\""},
        {"a/./b", "\".\""},
        {".", "\".\""},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        const std::string problem = pack_name_problem(c.name);
        EXPECT_NE(problem.find(c.expected_part), std::string::npos) << problem;
    }
}

TEST(Pack, PathRulesAloneAllowWhatOnlyTheLookupRefuses)
{
    // Unpacking holds names to the path rules only: a stored upper-case name still has a place.
    EXPECT_EQ(pack_path_problem("Up/Case.PCX"), "");
    // Upper case is the one difference shown: the path rules accept it, while the name rules
    // refuse it.
    EXPECT_NE(pack_name_problem("Up/Case.PCX"), "");
    // For these names both rule sets give exactly the same message.
    for (const char* bad : {"", "/abs", "a//b", "a\\b", "sub/../../x", "."})
        EXPECT_EQ(pack_path_problem(bad), pack_name_problem(bad)) << bad;
}

// The exact bytes: count, directory sorted by byte order with offsets in it, data in that order.
TEST(Pack, LaysOutSortedDirectoryAndDataInItsOrder)
{
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(pack_bytes({file("a/b", "33"), file("b", ""), file("a", "1"), file("a-b", "222")}, &bytes, &error))
        << error;

    Bytes expected;
    // The layout is a 4-byte count, then one row per entry of a 4-byte offset and a 28-byte name
    // field. The first data byte is therefore at 4 + 4 × 32 = 132.
    put_i32(expected, 4);
    const struct { const char* name; std::int32_t offset; } dir_rows[] = {
        {"a", 132}, {"a-b", 133}, {"a/b", 136}, {"b", 138}};   // '-' sorts before '/'
    for (const auto& r : dir_rows) {
        put_i32(expected, r.offset);
        // The field is zero-filled, so a name shorter than 28 bytes is padded with zeros.
        char field[28] = {};
        std::strcpy(field, r.name);
        expected.insert(expected.end(), field, field + 28);
    }
    // The data is "1", "222", "33" and the empty entry, concatenated in directory order rather
    // than in input order.
    for (char c : std::string("122233")) expected.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(bytes, expected);

    const std::string path = fixture_path("laid-out.dat");
    write_file(path, bytes);
    // Opening the written bytes confirms the reader finds each entry's size from the offsets.
    ASSERT_EQ(package_open(path.c_str()), 1);
    EXPECT_EQ(package_entry_size("a-b"), 3);
    EXPECT_EQ(package_entry_size("b"), 0);
}

TEST(Pack, RefusalsGiveNoBytes)
{
    const struct { const char* name; std::vector<PackFile> files; const char* expected_part; } cases[] = {
        {"upper case", {file("ok", "1"), file("Bad.pcx", "2")}, "\"bad.pcx\""},
        {"duplicate", {file("same", "1"), file("other", "2"), file("same", "3")}, "\"same\""},
        {"too long", {file(std::string(28, 'x'), "1")}, "27"},
        {"byte of 128 or more", {file("ok", "1"), file("\xff", "2")}, "128"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer starts as "old" so the test can show that a refusal leaves it untouched.
        Bytes bytes{'o', 'l', 'd'};
        std::string error;
        EXPECT_FALSE(pack_bytes(c.files, &bytes, &error));
        EXPECT_NE(error.find(c.expected_part), std::string::npos) << error;
        EXPECT_EQ(bytes, (Bytes{'o', 'l', 'd'}));
    }
}

TEST(Pack, EmptyPackageOpensWithNoEntries)
{
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(pack_bytes({}, &bytes, &error)) << error;
    // An empty package is only its count, four zero bytes.
    EXPECT_EQ(bytes, (Bytes{0, 0, 0, 0}));
    const std::string path = fixture_path("empty.dat");
    write_file(path, bytes);
    ASSERT_EQ(package_open(path.c_str()), 1);
    EXPECT_EQ(package_entry_count(), 0);
}
