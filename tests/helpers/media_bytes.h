// media_bytes.h -- package, PCX and .ani bytes built in code with no test framework, for the unit
// tests (through fixtures.h), the damaged-media generator, the fuzz targets and the benchmarks;
// and one small but complete show package. The formats are written out here on their own, not
// through the code under test, so that a wrong layout constant there shows.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "show/show_data.h"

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

struct PcxSpec {
    int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    int bits = 8;
    int planes = 1;
    int bytes_per_line = -1;   // -1: the width
    std::uint8_t header_palette[48] = {};
};

// A whole PCX file: 128-byte header, the image data as given, then (if palette256 is not null)
// the marker 12 and 768 palette bytes.
inline Bytes pcx_file(const PcxSpec& s, const Bytes& image_data, const Bytes* palette256 = nullptr)
{
    Bytes out = {10, 5, 1, static_cast<std::uint8_t>(s.bits)};
    put_u16(out, s.x_min);
    put_u16(out, s.y_min);
    put_u16(out, s.x_max);
    put_u16(out, s.y_max);
    put_u16(out, 72);
    put_u16(out, 72);
    put_bytes(out, s.header_palette, 48);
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

// ---- pictures told apart by a tint: each animation of the small show gets colours of its own ----

// 256 colours shifted by tint; entry k differs between any two tints below 256.
inline Bytes tinted_palette(int tint)
{
    Bytes p;
    for (int k = 0; k < 256; ++k) {
        p.push_back(static_cast<std::uint8_t>(k + tint));
        p.push_back(static_cast<std::uint8_t>(255 - k));
        p.push_back(static_cast<std::uint8_t>((k * 3 + tint * 7) & 0xFF));
    }
    return p;
}

// The header with the 16 colours 0, 5, 10, ... in its palette, the image data as given, then the
// marker and the tinted palette (unless with_palette is false).
inline Bytes pcx_file(PcxSpec s, const Bytes& image_data, int tint, bool with_palette = true)
{
    for (int k = 0; k < 48; ++k) s.header_palette[k] = static_cast<std::uint8_t>(k * 5);
    const Bytes palette = tinted_palette(tint);
    return pcx_file(s, image_data, with_palette ? &palette : nullptr);
}

// The pixels of a w x h picture: a filled ellipse of colour bands on 0 (see-through) with a frame
// line, so that turning and clipping show; colours 1 to 255 only.
inline Bytes banded_pixels(int w, int h, int tint)
{
    Bytes pixels(std::size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
            if (dx * dx + dy * dy <= 0.25)
                pixels[std::size_t(y) * w + x] = static_cast<std::uint8_t>(1 + (x / 3 + y / 4 + tint) % 255);
            if (y == 0 || x == 0) pixels[std::size_t(y) * w + x] = static_cast<std::uint8_t>(200 + tint % 50);
        }
    return pixels;
}

// The banded picture with the tinted header and palette.
inline Bytes pcx_picture(int w, int h, int tint)
{
    const Bytes pixels = banded_pixels(w, h, tint);
    PcxSpec s;
    s.x_max = w - 1;
    s.y_max = h - 1;
    return pcx_file(s, pcx_encode(w, h, pixels), tint);
}

// ---- animations ----

// One object of an .ani file: name (up to 9 bytes; no zero byte is stored when it has 9), the
// per-frame values (0 past their end) and the two 16-bit values of its record.
struct AniObject {
    std::string        name;
    std::vector<float> x, y, angle;
    Bytes              hidden;
    unsigned           aux0 = 0, aux1 = 0;
};

// An .ani file: folder (9-byte field; no zero byte when it has 9), frame count, object count
// (records + 1), the records.
inline Bytes ani_file(const std::string& folder, int frames, const std::vector<AniObject>& objects)
{
    Bytes out;
    out.reserve(13 + objects.size() * (13 + 13 * static_cast<std::size_t>(frames)));
    char field[9] = {};
    std::memcpy(field, folder.data(), std::min<std::size_t>(folder.size(), 9));
    put_bytes(out, field, 9);
    put_u16(out, frames);
    put_u16(out, static_cast<unsigned>(objects.size() + 1));
    for (const AniObject& o : objects) {
        char name[9] = {};
        std::memcpy(name, o.name.data(), std::min<std::size_t>(o.name.size(), 9));
        put_bytes(out, name, 9);
        put_u16(out, o.aux0);
        put_u16(out, o.aux1);
        for (int j = 0; j < frames; ++j) put_f32(out, j < int(o.x.size()) ? o.x[j] : 0.0f);
        for (int j = 0; j < frames; ++j) put_f32(out, j < int(o.y.size()) ? o.y[j] : 0.0f);
        for (int j = 0; j < frames; ++j) put_f32(out, j < int(o.angle.size()) ? o.angle[j] : 0.0f);
        for (int j = 0; j < frames; ++j) out.push_back(j < int(o.hidden.size()) ? o.hidden[j] : 0);
    }
    return out;
}

// ---- running orders ----

// One row of a running order entry: the animation's index, or -1 in the closing row.
struct OrderRow {
    float time;
    int   animation;
    float frame;
};

struct OrderFade {
    int   animation;
    float from, to;
    bool  fade_in;
};

// A running order entry ("show.run"): the 20-byte header ("KVRO", version 1, the counts of
// animations, rows and fades, the end, the dark animation or 0xffff, 2 zero bytes), 28 bytes per
// name, 12 per row (time, frame, animation or 0xffff, 2 zero bytes), 12 per fade (from, to,
// animation, 1 for a fade in, a zero byte).
inline Bytes running_order_bytes(const std::vector<std::string>& animations, const std::vector<OrderRow>& rows,
                                 float end, const std::vector<OrderFade>& fades = {}, int dark = -1)
{
    Bytes b = {'K', 'V', 'R', 'O'};
    put_u16(b, 1);
    put_u16(b, static_cast<unsigned>(animations.size()));
    put_u16(b, static_cast<unsigned>(rows.size()));
    put_u16(b, static_cast<unsigned>(fades.size()));
    put_f32(b, end);
    put_u16(b, dark < 0 ? 0xFFFF : static_cast<unsigned>(dark));
    put_u16(b, 0);
    for (const std::string& name : animations) {
        char field[28] = {};
        std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), 28));
        put_bytes(b, field, 28);
    }
    for (const OrderRow& r : rows) {
        put_f32(b, r.time);
        put_f32(b, r.frame);
        put_u16(b, r.animation < 0 ? 0xFFFF : static_cast<unsigned>(r.animation));
        put_u16(b, 0);
    }
    for (const OrderFade& f : fades) {
        put_f32(b, f.from);
        put_f32(b, f.to);
        put_u16(b, static_cast<unsigned>(f.animation));
        b.push_back(f.fade_in ? 1 : 0);
        b.push_back(0);
    }
    return b;
}

// The built-in show's order as an entry, from show_data.h's tables: its animations are listed in
// load order, which is the order its rows first name them.
inline Bytes builtin_running_order_bytes()
{
    std::vector<std::string> names(show_animation_names, show_animation_names + show_animation_count);
    std::vector<OrderRow> rows;
    for (const ScheduleEntry& r : show_schedule)
        rows.push_back({r.time, r.animation < show_animation_count ? r.animation : -1, r.frame});
    std::vector<OrderFade> fades;
    for (const FadeWindow& w : show_fades) fades.push_back({w.animation, w.from, w.to, w.fade_in});
    return running_order_bytes(names, rows, show_end_time, fades, show_dark_scene_change);
}

// ---- the small show: the twelve animations the show loads, under their names ----

constexpr int show_frames = 30;   // more than any schedule row asks of any animation
inline const char* const show_objects[3] = {"body", "head", "star"};

inline std::string folder_of(int animation) { return std::string(show_animation_folder(animation)); }

// Object k of animation a in the small show: its picture's entry name, size and tint.
struct ShowPicture {
    std::string name;
    int         width, height, tint;
};

inline ShowPicture show_picture(int a, int k)
{
    return {folder_of(a) + "/" + show_objects[k] + ".pcx", 24 + 9 * k + 2 * a, 18 + 13 * k + a, a * 20 + k};
}

// Every entry of a small show package: per animation three objects that cross the screen, turn,
// and hide now and then, with banded pictures (show_picture) of sizes that differ per object and
// animation. Each animation's palette is its own: that of its last picture. Object k of
// animation a stands at x = -40 + 27 j + 60 k + 5 a, y = 60 + 150 k + 9 j - 3 a in frame j,
// turned by (k - 1) * 11.5 * j, and is hidden in the frames where (j + k) % 7 == 6.
inline std::vector<Entry> show_entries()
{
    std::vector<Entry> entries;
    for (int a = 0; a < show_animation_count; ++a) {
        const std::string folder = folder_of(a);
        std::vector<AniObject> objects;
        for (int k = 0; k < 3; ++k) {
            const ShowPicture p = show_picture(a, k);
            entries.push_back({p.name, pcx_picture(p.width, p.height, p.tint)});
            AniObject o{show_objects[k], {}, {}, {}, {}};
            for (int j = 0; j < show_frames; ++j) {
                o.x.push_back(static_cast<float>(-40 + 27 * j + 60 * k + 5 * a));
                o.y.push_back(static_cast<float>(60 + 150 * k + 9 * j - 3 * a));
                o.angle.push_back(static_cast<float>((k - 1) * 11.5 * j));
                o.hidden.push_back((j + k) % 7 == 6 ? 1 : 0);
            }
            objects.push_back(o);
        }
        entries.push_back({show_animation_names[a], ani_file(folder, show_frames, objects)});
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
