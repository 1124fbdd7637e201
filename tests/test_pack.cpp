// test_pack.cpp -- the package writer: name rules, layout, sorting, refusals, no leftovers.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures.h"
#include "package/pack.h"
#include "package/package.h"

namespace {

// A fresh empty folder, removed with its contents when the test ends.
struct TempDir {
    std::string path;
    TempDir()
    {
        std::string pattern = fixture_path("packdir-XXXXXX");
        path = mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        for (const auto& name : names()) std::remove((path + "/" + name).c_str());
        ::rmdir(path.c_str());
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        if (DIR* d = ::opendir(path.c_str())) {
            while (dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
            ::closedir(d);
        }
        return out;
    }
};

Bytes read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

PackFile file(const std::string& name, const std::string& data)
{
    return {name, std::vector<std::uint8_t>(data.begin(), data.end())};
}

}  // namespace

TEST(Pack, NameProblems)
{
    for (const char* good : {"fanclub.ani", "baba/kasi.pcx", "a-b_c.d", "x/y/z", "qqqqqqqqqqqqqqqqqqqqqqqqqqq"}) {
        EXPECT_EQ(pack_name_problem(good), "") << good;
    }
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

// The exact bytes: count, directory sorted by byte order with offsets in it, data in that order.
TEST(Pack, WritesSortedDirectoryAndDataInItsOrder)
{
    TempDir dir;
    const std::string path = dir.path + "/out.dat";
    std::string error;
    ASSERT_TRUE(pack_write(path, {file("a/b", "33"), file("b", ""), file("a", "1"), file("a-b", "222")},
                           false, &error))
        << error;

    Bytes expected;
    put_i32(expected, 4);
    const struct { const char* name; std::int32_t offset; } dir_rows[] = {
        {"a", 132}, {"a-b", 133}, {"a/b", 136}, {"b", 138}};   // '-' sorts before '/'
    for (const auto& r : dir_rows) {
        put_i32(expected, r.offset);
        char field[28] = {};
        std::strcpy(field, r.name);
        expected.insert(expected.end(), field, field + 28);
    }
    for (char c : std::string("122233")) expected.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(read_bytes(path), expected);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.dat"});   // no temporary left behind

    ASSERT_EQ(package_open(path.c_str()), 1);
    EXPECT_EQ(package_entry_size("a-b"), 3);
    EXPECT_EQ(package_entry_size("b"), 0);
}

TEST(Pack, RefusalsWriteNothing)
{
    const struct { const char* name; std::vector<PackFile> files; const char* expected_part; } cases[] = {
        {"upper case", {file("ok", "1"), file("Bad.pcx", "2")}, "\"bad.pcx\""},
        {"duplicate", {file("same", "1"), file("other", "2"), file("same", "3")}, "\"same\""},
        {"too long", {file(std::string(28, 'x'), "1")}, "27"},
        {"byte of 128 or more", {file("ok", "1"), file("\xff", "2")}, "128"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string error;
        EXPECT_FALSE(pack_write(dir.path + "/p.dat", c.files, true, &error));
        EXPECT_NE(error.find(c.expected_part), std::string::npos) << error;
        EXPECT_TRUE(dir.names().empty());
    }
}

TEST(Pack, ExistingOutputIsKeptUnlessOverwriteIsAsked)
{
    TempDir dir;
    const std::string path = dir.path + "/p.dat";
    write_file(path, Bytes{'o', 'l', 'd'});
    std::string error;
    EXPECT_FALSE(pack_write(path, {file("a", "new")}, false, &error));
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;
    EXPECT_EQ(read_bytes(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"p.dat"});

    ASSERT_TRUE(pack_write(path, {file("a", "new")}, true, &error)) << error;
    ASSERT_EQ(package_open(path.c_str()), 1);
    EXPECT_EQ(package_entry_size("a"), 3);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"p.dat"});
}

TEST(Pack, UnwritableFolderFailsWithAMessage)
{
    TempDir dir;
    std::string error;
    EXPECT_FALSE(pack_write(dir.path + "/no/such/folder/p.dat", {file("a", "1")}, false, &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    EXPECT_TRUE(dir.names().empty());
}

TEST(Pack, EmptyPackageOpensWithNoEntries)
{
    TempDir dir;
    const std::string path = dir.path + "/p.dat";
    std::string error;
    ASSERT_TRUE(pack_write(path, {}, false, &error)) << error;
    EXPECT_EQ(read_bytes(path), (Bytes{0, 0, 0, 0}));
    ASSERT_EQ(package_open(path.c_str()), 1);
    EXPECT_EQ(package_entry_count(), 0);
}
