// test_package.cpp -- the package reader: lookup, sizes, streams, damaged packages.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "fixtures.h"
#include "package/package.h"

namespace {

// A package file that is removed when the test ends.
struct TempPackage {
    // The default member initializer runs before the constructor body, so write_file already has
    // the path.
    std::string path = fixture_path("pkg.dat");
    explicit TempPackage(const Bytes& bytes) { write_file(path, bytes); }
    // Removes the file when the scope ends, even after a failed ASSERT returns early;
    // std::remove's result is ignored.
    ~TempPackage() { std::remove(path.c_str()); }
};

// Copies only the characters, with no terminating zero, so the entry "zoo.ani" holds 7 bytes.
Bytes data_of(const std::string& name) { return Bytes(name.begin(), name.end()); }

// Entries whose data are their own names, so every read shows which entry it came from.
FixtureEntries named_entries(const std::vector<std::string>& names)
{
    FixtureEntries e;
    // Each name holds its own bytes, so a stream that reads on past its entry shows the next
    // entry's name.
    for (const auto& n : names) e.push_back({n, data_of(n)});
    return e;
}

// A raw directory record: offset and 28 name bytes taken as given.
void put_entry(Bytes& b, std::int32_t offset, const std::string& name28)
{
    // A record is 4 offset bytes and a 28-byte name field, 32 in all, which is why the tests put
    // entry data at 4 + 32 * count.
    put_i32(b, offset);
    std::string field = name28;
    // Pads short names with zero bytes and cuts longer ones to 28; a name of exactly 28 characters
    // leaves no zero byte in the field, as the no_zero case needs.
    field.resize(28, '\0');
    b.insert(b.end(), field.begin(), field.end());
}

std::string read_all(FILE* f)
{
    std::string s;
    // c stays an int so EOF is told apart from a data byte of 255 before the narrowing cast.
    for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
    return s;
}

std::string lowered(std::string s)
{
    // Only ASCII A to Z move, by 32 ('A' 65 to 'a' 97); bytes of 128 and above are kept as they
    // are.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

}  // namespace

TEST(Package, NothingIsFoundBeforeAnOpen)
{
    // Before any package_open in this process every query reports emptiness: count 0, empty path,
    // index and offset -1, size 0 and a null stream.
    EXPECT_EQ(package_entry_count(), 0);
    EXPECT_STREQ(package_path(), "");
    EXPECT_EQ(package_find("a"), -1);
    EXPECT_EQ(package_entry_size("a"), 0);
    EXPECT_EQ(package_entry_offset("a"), -1);
    EXPECT_EQ(package_open_file("a"), nullptr);
}

TEST(Package, FindsNameInAnyLetterCase)
{
    // In directory order fanclub.ani is index 1 and fanclub/kasi.pcx index 2, since '.' (46) sorts
    // before '/' (47).
    TempPackage pkg(package_bytes(named_entries({"baba4.ani", "fanclub.ani", "fanclub/kasi.pcx", "zoo.ani"})));
    ASSERT_EQ(package_open(pkg.path.c_str()), 1);
    EXPECT_STREQ(package_path(), pkg.path.c_str());
    EXPECT_STREQ(package_error(), "");
    for (const char* n : {"fanclub.ani", "FANCLUB.ANI", "Fanclub.Ani", "fAnClUb.aNi"}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(package_find(n), 1);
    }
    // Only letters change case; the '/' must match as stored.
    EXPECT_EQ(package_find("FANCLUB/KASI.PCX"), 2);
}

TEST(Package, StoredUpperCaseNameIsNeverFound)
{
    TempPackage pkg(package_bytes(named_entries({"Abc", "abd"})));
    ASSERT_EQ(package_open(pkg.path.c_str()), 1);
    // The query is lowered before comparing, so "Abc" and "abc" both become "abc", which differs
    // from the stored "Abc"; "ABD" lowers to the stored "abd" at index 1.
    EXPECT_EQ(package_find("Abc"), -1);
    EXPECT_EQ(package_find("abc"), -1);
    EXPECT_EQ(package_find("ABD"), 1);
}

// Every entry of directories of many shapes is found, and names that sort just before or just
// after each entry (so they fall at every edge of every search range) are not.
TEST(Package, FindsEveryEntryAndNothingBetween)
{
    // The pool is already in ascending byte order ("a-b" before "a/b" since '-' is 45 and '/' 47;
    // "baba/b.pcx" before "baba4.ani" since '/' is below '4'), so any subset taken in order is a
    // sorted directory.
    const std::vector<std::string> pool = {
        "a",     "a-b",   "a/b",   "a/c.pcx", "aa",   "ab",    "b",     "baba/a.pcx", "baba/b.pcx",
        "baba4.ani", "c",  "d1",    "d2",      "d3",   "d4",    "d5",    "fanclub.ani", "m",
        "x/y/z", "y",     "z",     "zz",      "zzz"};
    for (std::size_t n = 1; n <= pool.size(); ++n) {
        // Take n names spread over the pool so that first-letter runs of 1 to 5 names occur.
        std::vector<std::string> names;
        // i * 23 / n grows by at least one per step for n <= 23, so the picks are distinct and
        // keep pool order; for n = 4 they are pool[0], pool[5], pool[11] and pool[17].
        for (std::size_t i = 0; i < n; ++i) names.push_back(pool[i * pool.size() / n]);
        SCOPED_TRACE("directory of " + std::to_string(n));
        TempPackage pkg(package_bytes(named_entries(names)));
        ASSERT_EQ(package_open(pkg.path.c_str()), 1);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string& name = names[i];
            EXPECT_EQ(package_find(name.c_str()), int(i)) << name;
            std::string before = name;
            // Lowering the last byte by one gives a name that sorts just before: "d2" becomes
            // "d1", "b" becomes "a"; such a name may itself be stored, hence the check.
            before.back() = char(before.back() - 1);
            if (std::find(names.begin(), names.end(), before) == names.end()) {
                EXPECT_EQ(package_find(before.c_str()), -1) << before;
            }
            // '!' (33) is below and '~' (126) above every byte used in the pool, so these two
            // names sort right after the entry and after its extensions.
            EXPECT_EQ(package_find((name + "!").c_str()), -1) << name << "!";
            EXPECT_EQ(package_find((name + "~").c_str()), -1) << name << "~";
        }
        // The empty name, names sorting before "a" ("!", "0"), names falling between stored names
        // ("e", "q"), and names sorting after "zzz".
        for (const char* absent : {"", "!", "0", "e", "q", "zzzz", "~"})
            EXPECT_EQ(package_find(absent), -1) << absent;
    }
}

// A first byte that begins no entry searches from entry 0; it must still end with -1.
TEST(Package, FirstLetterThatBeginsNoEntry)
{
    TempPackage pkg(package_bytes(named_entries({"b", "d", "f", "h"})));
    ASSERT_EQ(package_open(pkg.path.c_str()), 1);
    for (const char* n : {"a", "c", "cz", "e", "g", "i", "0", "~"}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(package_find(n), -1);
    }
}

TEST(Package, NamesOf27CharactersAreFoundLongerOnesAreNot)
{
    // A 27-character name plus its zero byte fills the 28-byte name field exactly.
    const std::string n27(27, 'q');
    const std::string n26(26, 'q');
    TempPackage pkg(package_bytes(named_entries({n26, n27, "r"})));
    ASSERT_EQ(package_open(pkg.path.c_str()), 1);
    EXPECT_EQ(package_find(n27.c_str()), 1);
    // A 28-character query cannot be stored with its zero byte, so it must not match n27 even
    // though n27 is its prefix.
    EXPECT_EQ(package_find((n27 + "q").c_str()), -1);
    EXPECT_EQ(package_find(std::string(200, 'q').c_str()), -1);
    // n26 is a prefix of n27 and sorts before it, at index 0.
    EXPECT_EQ(package_find(n26.c_str()), 0);
}

TEST(Package, OneEntryDirectory)
{
    TempPackage pkg(package_bytes(named_entries({"m.ani"})));
    ASSERT_EQ(package_open(pkg.path.c_str()), 1);
    EXPECT_EQ(package_find("m.ani"), 0);
    for (const char* n : {"a", "m", "m.an", "m.ani0", "n", ""}) EXPECT_EQ(package_find(n), -1) << n;
}

TEST(Package, SizesAndOffsetsFollowTheDirectory)
{
    // Sorted: "a" (3 bytes), "b" (empty), "c" (5 bytes), "d" (empty, last).
    TempPackage pkg(package_bytes({{"c", Bytes(5, 'c')}, {"a", Bytes(3, 'a')}, {"b", {}}, {"d", {}}}));
    ASSERT_EQ(package_open(pkg.path.c_str()), 1);
    const int data_start = 4 + 4 * 32;
    // Each size is the next entry's offset minus this one's. "b" at 135 shares its offset with
    // "c", whose size is 140 - 135 = 5. "D" at 140 is last and the file ends at 140, so its size
    // is 0; an absent name gives -1 and 0.
    const struct { const char* name; int offset, size; } cases[] = {
        {"a", data_start, 3}, {"b", data_start + 3, 0}, {"c", data_start + 3, 5}, {"D", data_start + 8, 0},
        {"e", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(package_entry_offset(c.name), c.offset);
        EXPECT_EQ(package_entry_size(c.name), c.size);
    }
}

TEST(Package, LastEntrySizeRunsToTheEndOfTheFile)
{
    Bytes bytes = package_bytes({{"a", Bytes(3, 'a')}, {"z", Bytes(7, 'z')}});
    // Header 4 + 2 * 32 = 68, so "a" is at 68 and "z" at 71; z's 7 bytes plus this one end the
    // file at 79, giving 79 - 71 = 8.
    bytes.push_back('!');   // trailing bytes belong to the last entry
    TempPackage pkg(bytes);
    ASSERT_EQ(package_open(pkg.path.c_str()), 1);
    EXPECT_EQ(package_entry_size("z"), 8);
    EXPECT_EQ(package_entry_offset("z") + package_entry_size("z"), int(bytes.size()));
}

TEST(Package, StreamsReadOnPastTheirEntry)
{
    TempPackage pkg(package_bytes(named_entries({"one", "three", "two"})));
    ASSERT_EQ(package_open(pkg.path.c_str()), 1);
    FILE* f = package_open_file("THREE");
    ASSERT_NE(f, nullptr);
    // Entries are stored as one, three, two, so a stream opened at "three" reads its data and then
    // "two" up to the end of the package file.
    EXPECT_EQ(read_all(f), "threetwo");
    EXPECT_TRUE(std::feof(f));
    std::fclose(f);
    EXPECT_EQ(package_open_file("four"), nullptr);
}

TEST(Package, TwoStreamsReadIndependently)
{
    TempPackage pkg(package_bytes({{"a.ani", data_of("ANIMATION")}, {"a/p.pcx", data_of("picture")}}));
    ASSERT_EQ(package_open(pkg.path.c_str()), 1);
    FILE* ani = package_open_file("a.ani");
    FILE* pcx = package_open_file("a/p.pcx");
    ASSERT_NE(ani, nullptr);
    ASSERT_NE(pcx, nullptr);
    // Zero-filled with room for a terminator, so the three bytes read form a C string.
    char buf[4] = {};
    ASSERT_EQ(std::fread(buf, 1, 3, ani), 3u);
    EXPECT_STREQ(buf, "ANI");
    EXPECT_EQ(read_all(pcx), "picture");
    std::fclose(pcx);
    // Closing pcx left ani at its own position; '.' sorts before '/', so ani reads on into
    // "picture".
    EXPECT_EQ(read_all(ani), "MATIONpicture");
    std::fclose(ani);
}

// Each damage is refused with a reason, and the package opened before stays open and usable.
TEST(Package, DamagedPackagesLeaveThePreviousOneOpen)
{
    TempPackage good(package_bytes(named_entries({"good.ani", "keep.pcx"})));

    auto header = [](std::int32_t count) { Bytes b; put_i32(b, count); return b; };
    // A valid 37-byte package: count 1, one record whose offset 36 lies just past the directory,
    // and one data byte; the damaged files below are edits of it.
    Bytes one_entry = header(1);
    put_entry(one_entry, 36, "a");
    one_entry.push_back('x');

    Bytes count_too_big = one_entry;
    // Byte 0 is the low byte of the count, so this file announces 2 entries, as its expected
    // reason shows.
    count_too_big[0] = 2;   // announces a second record the file does not hold
    Bytes huge_count = one_entry;
    // The top byte 0x7F makes the count 0x7F000001 = 2130706433, needing 4 + 32 * 2130706433 =
    // 68182605860 directory bytes, more than 32 bits hold.
    huge_count[3] = 0x7F;
    Bytes negative = one_entry;
    // The top byte 0xFF makes the count 0xFF000001, read signed as -16777215.
    negative[3] = 0xFF;
    Bytes no_zero = header(1);
    put_entry(no_zero, 36, std::string(28, 'n'));
    Bytes offset_negative = header(1);
    put_entry(offset_negative, -1, "a");
    Bytes offset_past_end = header(1);
    // An offset equal to the size, 37, is accepted (see the empty-last-entry test); 38 is the
    // first refused.
    put_entry(offset_past_end, 38, "a");   // one past the 37-byte file
    offset_past_end.push_back('x');

    const struct { const char* name; Bytes bytes; const char* reason; } cases[] = {
        {"empty file", {}, "not a package file: 0 bytes, too short to hold an entry count"},
        {"three bytes", {1, 0, 0}, "not a package file: 3 bytes, too short to hold an entry count"},
        {"negative count", negative, "not a package file: negative entry count -16777215"},
        {"directory shorter than the count", count_too_big, "not a package file: entry count 2 needs 68 bytes of directory, the file has 37"},
        {"huge count", huge_count, "not a package file: entry count 2130706433 needs 68182605860 bytes of directory, the file has 37"},
        {"name without zero byte", no_zero, "name without its zero byte"},
        {"negative offset", offset_negative, "offset outside the file"},
        {"offset past the end", offset_past_end, "offset outside the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(package_open(good.path.c_str()), 1);
        TempPackage bad(c.bytes);
        EXPECT_EQ(package_open(bad.path.c_str()), 0);
        EXPECT_STREQ(package_error(), c.reason);
        // After a refused open the path, count, lookups and streams still belong to the good
        // package; GOOD.ANI's stream reads on into keep.pcx.
        EXPECT_STREQ(package_path(), good.path.c_str());
        EXPECT_EQ(package_entry_count(), 2);
        EXPECT_EQ(package_find("keep.pcx"), 1);
        FILE* f = package_open_file("GOOD.ANI");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(read_all(f), "good.anikeep.pcx");
        std::fclose(f);
    }

    const std::string missing = fixture_path("missing.dat");
    EXPECT_EQ(package_open(missing.c_str()), 0);
    EXPECT_STREQ(package_error(), "file not found");
    // A directory is refused with its own reason; TMPDIR names it when set and not empty, else
    // /tmp.
    const char* dir = std::getenv("TMPDIR");
    EXPECT_EQ(package_open(dir && *dir ? dir : "/tmp"), 0);
    EXPECT_STREQ(package_error(), "not a regular file");
    EXPECT_EQ(package_find("keep.pcx"), 1);
}

TEST(Package, EmptyCountAndEmptyLastEntryAreNotDamage)
{
    Bytes empty_last;
    put_i32(empty_last, 2);
    // Count 2 puts the data at 68: "a" owns the byte 'x' at 68 and "b" starts at 69, equal to the
    // file size.
    put_entry(empty_last, 68, "a");
    put_entry(empty_last, 69, "b");   // offset equal to the file size
    empty_last.push_back('x');
    TempPackage pkg(empty_last);
    ASSERT_EQ(package_open(pkg.path.c_str()), 1);
    // An offset equal to the file size gives an empty entry whose stream is already at end of
    // file.
    EXPECT_EQ(package_entry_size("b"), 0);
    FILE* f = package_open_file("b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), EOF);
    std::fclose(f);

    // A count of 0 in a 4-byte file is a valid empty package, and the successful open leaves the
    // error text empty.
    TempPackage none(Bytes{0, 0, 0, 0});
    ASSERT_EQ(package_open(none.path.c_str()), 1);
    EXPECT_EQ(package_entry_count(), 0);
    EXPECT_EQ(package_find("a"), -1);
    EXPECT_STREQ(package_error(), "");
}

TEST(Package, SecondOpenReplacesTheFirst)
{
    TempPackage first(package_bytes(named_entries({"a", "first"})));
    TempPackage second(package_bytes(named_entries({"b", "second"})));
    ASSERT_EQ(package_open(first.path.c_str()), 1);
    FILE* early = package_open_file("first");
    ASSERT_NE(early, nullptr);
    ASSERT_EQ(package_open(second.path.c_str()), 1);
    EXPECT_EQ(package_find("first"), -1);
    EXPECT_EQ(package_find("second"), 1);
    // The stream opened before the second open still reads the first package; "first" is its last
    // entry, so just five bytes.
    EXPECT_EQ(read_all(early), "first");
    std::fclose(early);
}

// Unsorted directories, including ones whose first-letter ranges come out inverted, and names
// with bytes of 128 and above: every lookup ends, and any position it returns holds the name.
TEST(Package, LookupsEndOnAnyDirectory)
{
    auto check_all = [](const std::vector<std::string>& stored, const std::vector<std::string>& queries) {
        // package_bytes_as_given keeps the listed order, so the directory may be unsorted.
        TempPackage pkg(package_bytes_as_given(named_entries(stored)));
        ASSERT_EQ(package_open(pkg.path.c_str()), 1);
        for (const auto& q : queries) {
            const int p = package_find(q.c_str());
            // Whatever the order, a result is -1 or a valid index, and a found entry's name equals
            // the query with A to Z lowered.
            ASSERT_GE(p, -1);
            ASSERT_LT(p, package_entry_count());
            if (p >= 0) {
                EXPECT_EQ(std::string(package_entries()[p].name), lowered(q));
            }
        }
    };
    // "b" maps to 3 and "c" to 0: the range for "b..." would run from 3 down to 0.
    check_all({"c", "b1", "a", "b2"}, {"a", "b1", "b2", "b3", "c", "d", ""});
    // A descending directory, so every first-letter range comes out inverted.
    check_all({"z", "y", "x", "w", "a"}, {"z", "y", "x", "w", "a", "b", "zz"});

    // A fixed seed makes the 200 rounds the same on every run.
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> stored;
        // 1 to 40 names of 1 to 6 bytes each, bytes 1 to 255, so names may hold capitals,
        // duplicates and high bytes.
        const int n = 1 + int(rng() % 40);
        for (int i = 0; i < n; ++i) {
            std::string s;
            const int len = 1 + int(rng() % 6);
            for (int k = 0; k < len; ++k) s.push_back(char(1 + rng() % 255));   // any byte but 0
            stored.push_back(s);
        }
        std::vector<std::string> queries = stored;
        for (int i = 0; i < 20; ++i) queries.push_back(std::string(1, char(1 + rng() % 255)) + "q");
        check_all(stored, queries);
    }
}

TEST(Package, NamesWithHighBytesSortedAsUnsignedAreFound)
{
    // Stored in unsigned byte order: 0x80 and 0xC3 sort after 'z', 0xFF after them, and "\xff\xff"
    // last.
    const std::vector<std::string> names = {"a", "z", "\x80x", "\xc3\xa9t\xc3\xa9", "\xff", "\xff\xff"};
    TempPackage pkg(package_bytes(named_entries(names)));
    ASSERT_EQ(package_open(pkg.path.c_str()), 1);
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(package_find(names[i].c_str()), int(i));
    // "\xfe" falls between the fourth and fifth names and "\xff\xfe" between the last two; neither
    // is stored.
    EXPECT_EQ(package_find("\xfe"), -1);
    EXPECT_EQ(package_find("\xff\xfe"), -1);
}
