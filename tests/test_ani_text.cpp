// test_ani_text.cpp -- the .ani file as a record and as JSON text: byte-exact round trips on the
// generated show and on random valid files, and messages that name the line and field.
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ani_file.h"
#include "ani_text.h"
#include "media.h"

namespace {

using ByteVector = std::vector<std::uint8_t>;

// The bytes that dump then build gives for a file; fails the test when a step fails.
ByteVector through_text(const ByteVector& bytes, std::string* text_out = nullptr)
{
    // A non-empty reason from ani_file_decode means the bytes did not parse. EXPECT rather than
    // ASSERT lets the helper still return, so the caller's byte comparison runs and reports too.
    AniFile file;
    const std::string why = ani_file_decode(bytes.data(), bytes.size(), &file);
    EXPECT_EQ(why, "");
    const std::string text = ani_text_write(file);
    if (text_out) *text_out = text;
    AniFile back;
    std::string error;
    // ani_text_read returns 1 on success. On failure, the message and the whole text are printed,
    // so the place where reading stopped can be found.
    EXPECT_EQ(ani_text_read(text, "t.json", &back, &error), 1) << error << "\n" << text;
    return ani_file_encode(back);
}

// A valid .ani file of random content: any bytes in names and after the folder's zero byte, any
// float bit pattern (not-a-number payloads, infinities, negative zero, subnormals), any hidden
// byte, bytes after the last record, and sometimes the object count 0 of a file without records.
ByteVector random_ani(std::mt19937& rng)
{
    auto byte = [&] { return static_cast<std::uint8_t>(rng() & 0xFF); };
    // pick(n) yields 0 to n-1 by remainder. pick(9), for example, gives folder lengths 0 to 8, so
    // the zero byte at index folder_length stays inside the nine-byte folder field that the
    // 13-byte header below lays out.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    ByteVector b;
    const int folder_length = pick(9);
    for (int i = 0; i < ani_folder_size; ++i)
        b.push_back(i < folder_length ? static_cast<std::uint8_t>(1 + pick(255)) : i == folder_length ? 0 : (pick(3) ? 0 : byte()));
    const int frames = pick(5), records = pick(4);
    // The count is one more than the records; 0 is drawn only for a file without records, half the
    // time. For example, records 2 gives count 3, and records 0 gives 1 or 0.
    const int count = records == 0 && pick(2) ? 0 : records + 1;
    // Frames and count are written as two bytes, low byte first. The high byte is 0 because both
    // stay below 256.
    b.push_back(static_cast<std::uint8_t>(frames));
    b.push_back(0);
    b.push_back(static_cast<std::uint8_t>(count));
    b.push_back(0);
    // One draw in three takes one of these ten patterns instead of random bits, so the special
    // values named above turn up often rather than by chance.
    const std::uint32_t specials[] = {0x00000000, 0x80000000, 0x7f800000, 0xff800000, 0x7fc00000,
                                      0xffc00000, 0x7f800001, 0x00000001, 0x807fffff, 0x3f800000};
    for (int k = 0; k < records; ++k) {
        const int name_length = pick(10);
        // Inside the name length any byte, zero included, may appear. Past it, three bytes in four
        // are zero and the rest random.
        for (int i = 0; i < ani_name_size; ++i) b.push_back(i < name_length ? byte() : (pick(4) ? 0 : byte()));
        // Four random bytes follow the name; no value there is rejected.
        for (int i = 0; i < 4; ++i) b.push_back(byte());
        for (int j = 0; j < 3 * frames; ++j) {
            const std::uint32_t bits = pick(3) == 0 ? specials[pick(10)] : static_cast<std::uint32_t>(rng());
            // Each float goes out as its raw bits, low byte first, so not-a-number payloads reach
            // the file unchanged.
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        }
        // One hidden byte per frame, zero half the time.
        for (int j = 0; j < frames; ++j) b.push_back(pick(2) ? 0 : byte());
    }
    // One file in four gets 0 to 5 bytes after the last record.
    for (int i = pick(4) == 0 ? pick(6) : 0; i > 0; --i) b.push_back(byte());
    return b;
}

}  // namespace

TEST(AniText, EveryAnimationOfTheGeneratedShowComesBackByteForByte)
{
    int animations = 0;
    std::vector<PackFile> files;
    std::string error;
    // Builds every scene and packages it. The .ani entries of that package are the inputs.
    ASSERT_TRUE(package_files(build_all_scenes(), &files, &error)) << error;
    for (const PackFile& f : files) {
        if (!f.name.ends_with(".ani")) continue;
        SCOPED_TRACE(f.name);
        ++animations;
        EXPECT_EQ(through_text(f.data), f.data);
    }
    // One animation per show table entry, so a skipped or extra .ani file fails here.
    EXPECT_EQ(animations, static_cast<int>(show_table().size()));
}

TEST(AniText, RandomValidFilesComeBackByteForByte)
{
    // The fixed seed makes each of the 400 files reproducible from the number in the trace.
    std::mt19937 rng(1717);
    for (int n = 0; n < 400; ++n) {
        const ByteVector bytes = random_ani(rng);
        SCOPED_TRACE("file " + std::to_string(n));
        EXPECT_EQ(through_text(bytes), bytes);
    }
}

TEST(AniText, TextReadsAsDocumented)
{
    // The example of docs/ani-format.md, with a comment, an integer where a float goes and the
    // spellings of values that have no JSON number.
    const std::string text = R"({
  "format": 1,
  "folder": "demo",
  "frames": 2,
  "objects": [
    {
      "name": "ball",     // demo/ball.pcx
      "aux": [0, 7],
      "keys": [
        [100, 50.5, 0.0],
        [-0.0, "inf", "0x7fc00001", 1]
      ]
    }
  ]
}
)";
    AniFile f;
    std::string error;
    ASSERT_EQ(ani_text_read(text, "demo.json", &f, &error), 1) << error;
    EXPECT_STREQ(reinterpret_cast<const char*>(f.folder), "demo");
    EXPECT_EQ(f.frame_count, 2);
    // object_count counts one more than the records, so one object record reads as 2.
    EXPECT_EQ(f.object_count, 2);
    ASSERT_EQ(f.objects.size(), 1u);
    const AniRecord& r = f.objects[0];
    // The name is padded with zeros to the full field.
    EXPECT_EQ(std::memcmp(r.name, "ball\0\0\0\0\0", ani_name_size), 0);
    EXPECT_EQ(r.aux1, 7);
    // Each key is [x, y, angle, hidden], and each vector gathers one position across the keys. The
    // integer 100 is taken as a float, and -0.0 keeps its sign bit, 0x80000000.
    EXPECT_EQ(r.x, (std::vector<std::uint32_t>{ani_float_bits(100.0f), 0x80000000u}));
    EXPECT_EQ(r.y, (std::vector<std::uint32_t>{ani_float_bits(50.5f), 0x7f800000u}));
    // A hex string sets the exact bits, here a not-a-number with a payload.
    EXPECT_EQ(r.angle, (std::vector<std::uint32_t>{0u, 0x7fc00001u}));
    // A key of three values has hidden 0; the second key gives 1.
    EXPECT_EQ(r.hidden, (std::vector<std::uint8_t>{0, 1}));
    // Written back, the text is the canonical one and reads as the same file.
    const std::string canonical = ani_text_write(f);
    // The writer spells the second key exactly as the input did: -0.0, "inf" and the hex bits.
    EXPECT_NE(canonical.find("[-0.0, \"inf\", \"0x7fc00001\", 1]"), std::string::npos) << canonical;
    AniFile again;
    ASSERT_EQ(ani_text_read(canonical, "c.json", &again, &error), 1) << error;
    // Comparing encoded bytes covers every field at once, hidden bytes and padding included.
    EXPECT_EQ(ani_file_encode(again), ani_file_encode(f));
}

TEST(AniText, BadTextGetsOneMessageNamingLineAndField)
{
    // Each case changes one line of a sound document (one object of two frames).
    const std::string good_lines[] = {
        "{",                                  // 1
        "  \"format\": 1,",                   // 2
        "  \"folder\": \"f\",",               // 3
        "  \"frames\": 2,",                   // 4
        "  \"objects\": [{",                  // 5
        "    \"name\": \"n\",",               // 6
        "    \"aux\": [0, 0],",               // 7
        "    \"keys\": [",                    // 8
        "      [1, 2, 3],",                   // 9
        "      [4, 5, 6]",                    // 10
        "    ]}]",                            // 11
        "}",                                  // 12
    };
    const struct {
        int line;
        const char* replacement;
        const char* message;
    } cases[] = {
        {2, "  \"format\": 2,", "t.json:2: format: is 2; this program reads format 1"},
        {3, "  \"folder\": \"ninechars\",", "t.json:3: folder: at most 8 characters"},
        {3, "  \"folder\": 7,", "t.json:3: folder: must be a string, not a number"},
        {4, "  \"frames\": 3,", "t.json:8: objects[0].keys: 2 keys, but \"frames\" is 3"},
        {4, "  \"frames\": 70000,", "t.json:4: frames: must be a count from 0 to 65535"},
        {6, "    \"name\": \"tenletters\",", "t.json:6: objects[0].name: at most 9 characters"},
        {6, "    \"name\": \"\\u0101\",", "t.json:6: objects[0].name: holds a character beyond \\u00ff"},
        {6, "    \"nam\": \"n\",", "t.json:6: objects[0].nam: unknown field"},
        {7, "    \"aux\": [0, -1],", "t.json:7: objects[0].aux[1]: must be a number from 0 to 65535"},
        {9, "      [1, \"two\", 3],", "t.json:9: objects[0].keys[0][1]: y must be a number, or \"inf\""},
        {10, "      [4, 5]", "t.json:10: objects[0].keys[1]: a key is [x, y, angle] or [x, y, angle, hidden]"},
        {10, "      [4, 5, 6, 256]", "t.json:10: objects[0].keys[1][3]: must be hidden, a byte from 0 to 255"},
        {10, "      [4, 5, 6e39]", "t.json:10:"},
        {10, "      [4, 5, 6],", "t.json:11:"},
        {3, "  \"frames\": 2,", "t.json:4: frames: given twice"},
        {2, "", "t.json:1: the field \"format\" is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::string text;
        for (int i = 0; i < 12; ++i) text += (i + 1 == c.line ? std::string(c.replacement) : good_lines[i]) + "\n";
        AniFile f;
        std::string error;
        EXPECT_EQ(ani_text_read(text, "t.json", &f, &error), 0);
        // rfind(message, 0) == 0 means the error starts with the expected text, so any wording
        // after it is free.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        // Every error must fit on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::string sound;
    for (const std::string& l : good_lines) sound += l + "\n";
    AniFile f;
    std::string error;
    // The unchanged document reads, so each case above fails only through its one replaced line.
    EXPECT_EQ(ani_text_read(sound, "t.json", &f, &error), 1) << error;
}

TEST(AniText, FilesTheShowCannotLoadAreNotDecoded)
{
    // The header is nine folder bytes, then frames 1 and count 2, one record. That record has 9
    // name bytes, 4 more, 12 for three floats and 1 hidden byte, so 13 + 26 = 39.
    ByteVector header = {'f', 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0};   // 1 frame, 1 object: 39 bytes due
    const struct {
        const char* name;
        ByteVector bytes;
        const char* why;
    } cases[] = {
        {"short header", ByteVector(header.begin(), header.begin() + 12), "12 bytes, shorter than the 13-byte header"},
        {"no zero in the folder", ByteVector{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 0, 0, 1, 0}, "folder field without its zero byte"},
        {"records cut short", header, "1 frames and 1 objects need 39 bytes but the file has 13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AniFile f;
        // ani_file_decode returns its reason as text, compared word for word.
        EXPECT_EQ(ani_file_decode(c.bytes.data(), c.bytes.size(), &f), c.why);
    }
}
