// fixtures.h -- the unit tests' fixtures: the media bytes of helpers/media_bytes.h, and temporary
// files and packages to put them in.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "helpers/media_bytes.h"
#include "image/bitmap.h"
#include "package/package.h"

// The byte builders and the small show of media_bytes.h, for the tests to use unqualified.
using namespace kvlmedia;
using FixtureEntries = std::vector<Entry>;

// A fresh path in the temporary folder; names carry the process id to keep parallel runs apart.
// Every path handed out is removed when the test process exits.
inline std::vector<std::string>& fixture_paths()
{
    static std::vector<std::string> paths;
    return paths;
}

inline std::string fixture_path(const std::string& stem)
{
    static int counter = 0;
    if (counter == 0) {
        // The list is made before the handler is registered, so it is destroyed after the
        // handler has run.
        fixture_paths();
        std::atexit([] {
            for (const auto& p : fixture_paths()) std::remove(p.c_str());
        });
    }
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/kvl-test-" +
                       std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + stem;
    fixture_paths().push_back(path);
    return path;
}

inline void write_file(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Writes the package to a temporary file and opens it as the module's package.
inline std::string open_fixture_package(const FixtureEntries& entries)
{
    const std::string path = fixture_path("pkg.dat");
    write_file(path, package_bytes(entries));
    EXPECT_EQ(package_open(path.c_str()), 1) << path;
    return path;
}
