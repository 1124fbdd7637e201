// media_bytes.h -- package, PCX and .ani bytes built in code with no test framework: a small but
// complete show package, and the pieces the damaged-media generator and the fuzz seeds cut up.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kvlmedia {

using Bytes = std::vector<std::uint8_t>;

struct Entry {
    std::string name;
    Bytes       data;
};

inline void put_u16(Bytes& b, unsigned v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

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

// Byte by byte: GCC 12 warns wrongly about a range insert into an empty vector.
inline void put_bytes(Bytes& b, const void* p, std::size_t n)
{
    const auto* c = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) b.push_back(c[i]);
}

inline void set_i32(Bytes& b, std::size_t at, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + i] = (u >> (8 * i)) & 0xFF;
}

inline void set_u16(Bytes& b, std::size_t at, unsigned v)
{
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}

// Package bytes with the directory in the order given and the data in directory order.
inline Bytes package_bytes_as_given(const std::vector<Entry>& entries)
{
    Bytes out;
    put_i32(out, static_cast<std::int32_t>(entries.size()));
    std::int32_t offset = 4 + 32 * static_cast<std::int32_t>(entries.size());
    for (const Entry& e : entries) {
        put_i32(out, offset);
        char field[28] = {};
        std::memcpy(field, e.name.data(), std::min<std::size_t>(e.name.size(), 27));
        put_bytes(out, field, 28);
        offset += static_cast<std::int32_t>(e.data.size());
    }
    for (const Entry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

// Package bytes as the reader expects them: directory sorted by name in byte order.
inline Bytes package_bytes(std::vector<Entry> entries)
{
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return package_bytes_as_given(entries);
}

// Position of the 32-byte directory record of the named entry in package bytes; 0 when absent.
inline std::size_t record_at(const Bytes& package, const std::string& name)
{
    std::int32_t count;
    std::memcpy(&count, package.data(), 4);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::size_t at = 4 + 32 * std::size_t(i);
        if (std::strncmp(reinterpret_cast<const char*>(&package[at + 4]), name.c_str(), 28) == 0) return at;
    }
    return 0;
}

// Run-length rows as PCX stores them, bytes_per_line bytes a row (the width when negative).
inline Bytes pcx_encode(int width, int height, const Bytes& pixels, int bytes_per_line = -1)
{
    if (bytes_per_line < 0) bytes_per_line = width;
    Bytes out;
    for (int y = 0; y < height; ++y) {
        int i = 0;
        while (i < bytes_per_line) {
            const auto at = [&](int c) -> std::uint8_t { return c < width ? pixels[std::size_t(y) * width + c] : 0; };
            const std::uint8_t v = at(i);
            int n = 1;
            while (i + n < bytes_per_line && n < 63 && at(i + n) == v) ++n;
            if (n > 1 || v >= 192) out.push_back(static_cast<std::uint8_t>(192 | n));
            out.push_back(v);
            i += n;
        }
    }
    return out;
}

struct PcxHeader {
    int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    int bits = 8;
    int planes = 1;
    int bytes_per_line = -1;   // -1: the width
};

// The 128-byte header, the image data as given, then the marker 12 and a 256-colour palette
// whose colours are shifted by tint (so each animation gets colours of its own).
inline Bytes pcx_file(const PcxHeader& h, const Bytes& image_data, int tint, bool with_palette = true)
{
    Bytes out = {10, 5, 1, static_cast<std::uint8_t>(h.bits)};
    put_u16(out, h.x_min);
    put_u16(out, h.y_min);
    put_u16(out, h.x_max);
    put_u16(out, h.y_max);
    put_u16(out, 72);
    put_u16(out, 72);
    for (int k = 0; k < 48; ++k) out.push_back(static_cast<std::uint8_t>(k * 5));
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(h.planes));
    put_u16(out, h.bytes_per_line < 0 ? h.x_max - h.x_min + 1 : h.bytes_per_line);
    out.resize(128, 0);
    out.insert(out.end(), image_data.begin(), image_data.end());
    if (with_palette) {
        out.push_back(12);
        for (int k = 0; k < 256; ++k) {
            out.push_back(static_cast<std::uint8_t>(k + tint));
            out.push_back(static_cast<std::uint8_t>(255 - k));
            out.push_back(static_cast<std::uint8_t>((k * 3 + tint * 7) & 0xFF));
        }
    }
    return out;
}

// A w x h picture: a filled ellipse of colour bands on 0 (see-through) with a frame line, so
// that turning and clipping show; colours 1 to 255 only.
inline Bytes pcx_picture(int w, int h, int tint)
{
    Bytes pixels(std::size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
            if (dx * dx + dy * dy <= 0.25)
                pixels[std::size_t(y) * w + x] = static_cast<std::uint8_t>(1 + (x / 3 + y / 4 + tint) % 255);
            if (y == 0 || x == 0) pixels[std::size_t(y) * w + x] = static_cast<std::uint8_t>(200 + tint % 50);
        }
    PcxHeader hd;
    hd.x_max = w - 1;
    hd.y_max = h - 1;
    return pcx_file(hd, pcx_encode(w, h, pixels), tint);
}

struct AniObject {
    std::string        name;   // up to 9 bytes; no zero byte is stored when it has 9
    std::vector<float> x, y, angle;
    Bytes              hidden;
};

// An .ani file: folder (9-byte field), frame count, object count (records + 1), the records.
inline Bytes ani_file(const std::string& folder, int frames, const std::vector<AniObject>& objects)
{
    Bytes out;
    char field[9] = {};
    std::memcpy(field, folder.data(), std::min<std::size_t>(folder.size(), 9));
    put_bytes(out, field, 9);
    put_u16(out, frames);
    put_u16(out, static_cast<unsigned>(objects.size() + 1));
    for (const AniObject& o : objects) {
        char name[9] = {};
        std::memcpy(name, o.name.data(), std::min<std::size_t>(o.name.size(), 9));
        put_bytes(out, name, 9);
        put_u16(out, 0);
        put_u16(out, 0);
        for (int j = 0; j < frames; ++j) put_f32(out, j < int(o.x.size()) ? o.x[j] : 0.0f);
        for (int j = 0; j < frames; ++j) put_f32(out, j < int(o.y.size()) ? o.y[j] : 0.0f);
        for (int j = 0; j < frames; ++j) put_f32(out, j < int(o.angle.size()) ? o.angle[j] : 0.0f);
        for (int j = 0; j < frames; ++j) out.push_back(j < int(o.hidden.size()) ? o.hidden[j] : 0);
    }
    return out;
}

// The show's twelve animations in load order; each keeps its pictures in a folder of its own
// name without ".ani".
inline const char* const show_animations[12] = {
    "fanclub.ani", "buchty.ani", "baba1.ani",   "baba2.ani",   "baba3.ani", "baba4.ani",
    "baba56.ani",  "nugeta.ani", "baba7.ani",   "formule.ani", "konec.ani", "roruve.ani",
};

constexpr int show_frames = 30;   // more than any schedule row asks of any animation
inline const char* const show_objects[3] = {"body", "head", "star"};

inline std::string folder_of(const std::string& animation) { return animation.substr(0, animation.find('.')); }

// Every entry of a small show package: per animation three objects that cross the screen,
// turn, and hide now and then, with pictures of sizes that differ per object and animation.
inline std::vector<Entry> show_entries()
{
    std::vector<Entry> entries;
    for (int a = 0; a < 12; ++a) {
        const std::string folder = folder_of(show_animations[a]);
        std::vector<AniObject> objects;
        for (int k = 0; k < 3; ++k) {
            const int w = 24 + 9 * k + 2 * a, h = 18 + 13 * k + a;
            entries.push_back({folder + "/" + show_objects[k] + ".pcx", pcx_picture(w, h, a * 20 + k)});
            AniObject o{show_objects[k], {}, {}, {}, {}};
            for (int j = 0; j < show_frames; ++j) {
                o.x.push_back(static_cast<float>(-40 + 27 * j + 60 * k + 5 * a));
                o.y.push_back(static_cast<float>(60 + 150 * k + 9 * j - 3 * a));
                o.angle.push_back(static_cast<float>((k - 1) * 11.5 * j));
                o.hidden.push_back((j + k) % 7 == 6 ? 1 : 0);
            }
            objects.push_back(o);
        }
        entries.push_back({show_animations[a], ani_file(folder, show_frames, objects)});
    }
    return entries;
}

inline Entry* find_entry(std::vector<Entry>& entries, const std::string& name)
{
    for (Entry& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace kvlmedia
