// fixtures.h -- small media built in code for the tests: packages, PCX pictures, .ani files.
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

#include "image/bitmap.h"
#include "package/package.h"

using Bytes = std::vector<std::uint8_t>;
using FixtureEntries = std::vector<std::pair<std::string, Bytes>>;

inline void put_u16(Bytes& b, unsigned v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); }
inline void put_i32(Bytes& b, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back((u >> (8 * i)) & 0xFF);
}
inline void put_f32(Bytes& b, float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    put_i32(b, static_cast<std::int32_t>(u));
}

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

// Package bytes: entries sorted by name (byte order), data in directory order.
inline Bytes package_bytes(FixtureEntries entries, bool sort = true)
{
    if (sort)
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    Bytes out;
    put_i32(out, static_cast<std::int32_t>(entries.size()));
    std::int32_t offset = 4 + 32 * static_cast<std::int32_t>(entries.size());
    for (const auto& [name, data] : entries) {
        put_i32(out, offset);
        char field[28] = {};
        std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), 27));
        out.insert(out.end(), field, field + 28);
        offset += static_cast<std::int32_t>(data.size());
    }
    for (const auto& e : entries) out.insert(out.end(), e.second.begin(), e.second.end());
    return out;
}

// Writes the package to a temporary file and opens it as the module's package.
inline std::string open_fixture_package(const FixtureEntries& entries)
{
    const std::string path = fixture_path("pkg.dat");
    write_file(path, package_bytes(entries));
    EXPECT_EQ(package_open(path.c_str()), 1) << path;
    return path;
}

// Run-length encodes rows of pixels as PCX stores them (bytes_per_line bytes per row).
inline Bytes pcx_encode(int width, int height, const Bytes& pixels, int bytes_per_line = -1)
{
    if (bytes_per_line < 0) bytes_per_line = width;
    Bytes out;
    for (int y = 0; y < height; ++y) {
        int i = 0;
        while (i < bytes_per_line) {
            const std::uint8_t v = i < width ? pixels[y * width + i] : 0;
            int n = 1;
            while (i + n < bytes_per_line && n < 63 &&
                   (i + n < width ? pixels[y * width + i + n] : 0) == v)
                ++n;
            if (n > 1 || v >= 192) {
                out.push_back(static_cast<std::uint8_t>(192 | n));
            }
            out.push_back(v);
            i += n;
        }
    }
    return out;
}

struct PcxSpec {
    int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    int bits = 8;
    int planes = 1;
    int bytes_per_line = -1;          // -1: the width
    std::uint8_t header_palette[48] = {};
};

// A whole PCX file: 128-byte header, the given image data, then (if palette256 is not null) the
// marker 12 and 768 palette bytes.
inline Bytes pcx_file(const PcxSpec& s, const Bytes& image_data, const Bytes* palette256 = nullptr)
{
    Bytes out;
    out.push_back(10);
    out.push_back(5);
    out.push_back(1);
    out.push_back(static_cast<std::uint8_t>(s.bits));
    put_u16(out, s.x_min);
    put_u16(out, s.y_min);
    put_u16(out, s.x_max);
    put_u16(out, s.y_max);
    put_u16(out, 72);
    put_u16(out, 72);
    out.insert(out.end(), s.header_palette, s.header_palette + 48);
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(s.planes));
    put_u16(out, s.bytes_per_line < 0 ? s.x_max - s.x_min + 1 : s.bytes_per_line);
    out.resize(128, 0);
    out.insert(out.end(), image_data.begin(), image_data.end());
    if (palette256) {
        out.push_back(12);
        out.insert(out.end(), palette256->begin(), palette256->end());
    }
    return out;
}

// A w x h picture with the given pixels and a 256-colour palette where colour k = (k, 255-k, k/2)
// unless one is given.
inline Bytes pcx_picture(int w, int h, const Bytes& pixels, const Bytes* palette256 = nullptr)
{
    PcxSpec s;
    s.x_max = w - 1;
    s.y_max = h - 1;
    Bytes pal;
    if (!palette256) {
        for (int k = 0; k < 256; ++k) {
            pal.push_back(static_cast<std::uint8_t>(k));
            pal.push_back(static_cast<std::uint8_t>(255 - k));
            pal.push_back(static_cast<std::uint8_t>(k / 2));
        }
        palette256 = &pal;
    }
    return pcx_file(s, pcx_encode(w, h, pixels), palette256);
}

// One object of an .ani file: name (up to 9 bytes, no zero added when 9), per-frame values.
struct AniObjectSpec {
    std::string name;
    unsigned aux0 = 0, aux1 = 0;
    std::vector<float> x, y, angle;
    Bytes hidden;
};

// An .ani file: folder, frame count, object count (objects + 1) and the object records.
inline Bytes ani_file(const std::string& folder, int frames, const std::vector<AniObjectSpec>& objects)
{
    Bytes out;
    out.reserve(13 + objects.size() * (13 + 13 * static_cast<std::size_t>(frames)));
    char field[9] = {};
    std::memcpy(field, folder.data(), std::min<std::size_t>(folder.size(), 8));
    out.insert(out.end(), field, field + 9);
    put_u16(out, frames);
    put_u16(out, objects.size() + 1);
    for (const auto& o : objects) {
        char name[9] = {};
        std::memcpy(name, o.name.data(), std::min<std::size_t>(o.name.size(), 9));
        out.insert(out.end(), name, name + 9);
        put_u16(out, o.aux0);
        put_u16(out, o.aux1);
        for (int j = 0; j < frames; ++j) put_f32(out, j < int(o.x.size()) ? o.x[j] : 0.0f);
        for (int j = 0; j < frames; ++j) put_f32(out, j < int(o.y.size()) ? o.y[j] : 0.0f);
        for (int j = 0; j < frames; ++j) put_f32(out, j < int(o.angle.size()) ? o.angle[j] : 0.0f);
        for (int j = 0; j < frames; ++j) out.push_back(j < int(o.hidden.size()) ? o.hidden[j] : 0);
    }
    return out;
}
