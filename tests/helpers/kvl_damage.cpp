// kvl_damage.cpp -- writes a small valid show package, a table of damaged copies of it with the
// messages each program should give, a soundtrack damaged in every way at once, and the fuzzers'
// seed inputs.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "media_bytes.h"
#include "mp3_bytes.h"

namespace {

using namespace kvlmedia;

bool write_bytes(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "kvl-damage: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

Bytes cut(Bytes b, std::size_t size)
{
    b.resize(size);
    return b;
}

// One damaged package. show: the message the show puts on standard error, or "-" when the
// package and its animations load (the show then goes on to the music). check: part of a line
// of "kvl-pack check", and its exit status.
struct Case {
    std::string name;
    Bytes       package;
    std::string show;
    std::string check;
    int         check_status;
};

std::string cant_open(const std::string& why) { return "Can't open kvl.dat (" + why + ")!"; }
std::string cant_load(const std::string& animation, const std::string& why)
{
    return "Can't load " + animation + " (" + why + ")!";
}

// The show entries with one entry's bytes changed by edit.
std::vector<Entry> edited(const std::string& name, const std::function<void(Bytes&)>& edit)
{
    std::vector<Entry> entries = show_entries();
    edit(find_entry(entries, name)->data);
    return entries;
}

std::vector<Entry> with_extra(const std::string& name, const Bytes& data)
{
    std::vector<Entry> entries = show_entries();
    entries.push_back({name, data});
    return entries;
}

std::vector<Entry> without(const std::string& name)
{
    std::vector<Entry> entries = show_entries();
    std::erase_if(entries, [&](const Entry& e) { return e.name == name; });
    return entries;
}

std::vector<Case> damaged_cases()
{
    const Bytes good = package_bytes(show_entries());
    const std::int32_t count = static_cast<std::int32_t>(show_entries().size());
    const std::size_t directory_end = 4 + 32 * std::size_t(count);
    const auto with_count = [&](std::int32_t c) {
        Bytes b = good;
        set_i32(b, 0, c);
        return b;
    };
    const auto with_record = [&](int record, const std::function<void(Bytes&, std::size_t)>& edit) {
        Bytes b = good;
        edit(b, 4 + 32 * std::size_t(record));
        return b;
    };
    // The last entry in the package is the last picture of the last folder in byte order.
    const std::string last_picture = "roruve/star.pcx";
    std::int32_t last_offset;
    std::memcpy(&last_offset, &good[record_at(good, last_picture)], 4);
    const std::string bad_picture = "\"baba4.ani\": objects[1]: picture \"baba4/head.pcx\" ";

    // A file that cannot be a package at all: the same phrase from the show and from check.
    const std::string not_package = "not a package file: ";
    const auto too_short = [&](std::size_t size) {
        return not_package + std::to_string(size) + " bytes, too short to hold an entry count";
    };
    const auto too_many = [&](std::int64_t c, std::size_t size) {
        return not_package + "entry count " + std::to_string(c) + " needs " + std::to_string(4 + 32 * c) +
               " bytes of directory, the file has " + std::to_string(size);
    };
    std::vector<Case> cases = {
        // Cut at every structural boundary of the package.
        {"cut-empty", cut(good, 0), cant_open(too_short(0)), too_short(0), 1},
        {"cut-in-count", cut(good, 2), cant_open(too_short(2)), too_short(2), 1},
        {"cut-after-count", cut(good, 4), cant_open(too_many(count, 4)), too_many(count, 4), 1},
        {"cut-in-record", cut(good, 4 + 32 * 5 + 3), cant_open(too_many(count, 4 + 32 * 5 + 3)),
         too_many(count, 4 + 32 * 5 + 3), 1},
        {"cut-between-records", cut(good, 4 + 32 * 5), cant_open(too_many(count, 4 + 32 * 5)),
         too_many(count, 4 + 32 * 5), 1},
        {"cut-after-directory", cut(good, directory_end), cant_open("offset outside the file"), "outside the data", 1},
        {"cut-in-data", cut(good, good.size() / 2), cant_open("offset outside the file"), "outside the data", 1},
        {"cut-in-last-picture-header", cut(good, last_offset + 60), cant_load("roruve.ani", "picture roruve/star.pcx cannot be decoded"),
         "\"roruve.ani\": objects[2]: picture \"roruve/star.pcx\" cannot be decoded", 1},
        {"cut-in-last-picture-data", cut(good, last_offset + 128 + 40), cant_load("roruve.ani", "picture roruve/star.pcx cannot be decoded"),
         "\"roruve.ani\": objects[2]: picture \"roruve/star.pcx\" cannot be decoded", 1},

        // Counts.
        // One more record than stored: the first data bytes are read as a record.
        {"count-one-more", with_count(count + 1), cant_open("offset outside the file"),
         "entry 48 \"1\": offset 1633837410 outside the data", 1},
        {"count-too-large", with_count(std::int32_t((good.size() - 4) / 32 + 1)),
         cant_open(too_many((good.size() - 4) / 32 + 1, good.size())), too_many((good.size() - 4) / 32 + 1, good.size()), 1},
        {"count-int-max", with_count(INT32_MAX), cant_open(too_many(INT32_MAX, good.size())),
         too_many(INT32_MAX, good.size()), 1},
        {"count-negative", with_count(-1), cant_open(not_package + "negative entry count -1"), not_package + "negative entry count -1", 1},
        {"count-int-min", with_count(INT32_MIN), cant_open(not_package + "negative entry count -2147483648"),
         not_package + "negative entry count -2147483648", 1},
        // One record short: the last record's bytes count as data, and the last picture is gone.
        {"count-one-short", with_count(count - 1), cant_load("roruve.ani", "picture roruve/star.pcx is missing"),
         "\"roruve.ani\": objects[2]: picture \"roruve/star.pcx\" missing", 1},
        {"count-zero", with_count(0), cant_load("fanclub.ani", "not in the package"), "ok 0 entries", 0},

        // Offsets and names in the directory.
        {"offset-negative", with_record(3, [](Bytes& b, std::size_t at) { set_i32(b, at, -5); }),
         cant_open("offset outside the file"), "offset -5 outside the data", 1},
        {"offset-int-min", with_record(0, [](Bytes& b, std::size_t at) { set_i32(b, at, INT32_MIN); }),
         cant_open("offset outside the file"), "offset -2147483648 outside the data", 1},
        {"offset-past-end",
         with_record(count - 1, [&](Bytes& b, std::size_t at) { set_i32(b, at, std::int32_t(good.size()) + 1); }),
         cant_open("offset outside the file"), "offset " + std::to_string(good.size() + 1) + " outside the data", 1},
        {"offset-int-max", with_record(7, [](Bytes& b, std::size_t at) { set_i32(b, at, INT32_MAX); }),
         cant_open("offset outside the file"), "offset 2147483647 outside the data", 1},
        {"offset-in-directory", with_record(2, [](Bytes& b, std::size_t at) { set_i32(b, at, 4); }),
         cant_load("baba1.ani", "picture baba1/head.pcx cannot be decoded"), "offset 4 outside the data", 1},
        {"name-unterminated", with_record(4, [](Bytes& b, std::size_t at) { std::memset(&b[at + 4], 'q', 28); }),
         cant_open("name without its zero byte"), "name without its zero byte in 28 bytes", 1},
        // An extra entry the lookup can never find (upper case) whose name holds a line break: the
        // show does not miss it, the check names it on one line.
        {"name-line-break-upper-case", package_bytes(with_extra("\nUp", {1, 2, 3})), "-",
         "entry 0 \"\\x0aUp\": name has upper-case letters, which the lookup can never find; use \"\\x0aup\"", 1},
        // Two neighbouring records swapped whole: the order breaks and the offsets go down.
        {"records-swapped",
         with_record(0, [](Bytes& b, std::size_t at) { std::swap_ranges(&b[at], &b[at + 32], &b[at + 32]); }),
         cant_load("baba1.ani", "picture baba1/body.pcx is missing"), "sorts before entry 0", 1},

        // Pictures (objects[1] of baba4.ani).
        {"pcx-huge-width", package_bytes(edited("baba4/head.pcx", [](Bytes& p) { set_u16(p, 8, 65535); })),
         cant_load("baba4.ani", "picture baba4/head.pcx cannot be decoded"), bad_picture + "cannot be decoded", 1},
        {"pcx-inverted-width", package_bytes(edited("baba4/head.pcx", [](Bytes& p) { set_u16(p, 4, 60); })),
         cant_load("baba4.ani", "picture baba4/head.pcx cannot be decoded"), bad_picture + "cannot be decoded", 1},
        {"pcx-inverted-height",
         package_bytes(edited("baba4/head.pcx", [](Bytes& p) { set_u16(p, 6, 65535); set_u16(p, 10, 0); })),
         cant_load("baba4.ani", "picture baba4/head.pcx cannot be decoded"), bad_picture + "cannot be decoded", 1},
        // Rows that need more bytes than the rest of the package holds.
        {"pcx-rows-past-end",
         package_bytes(edited("baba4/head.pcx", [](Bytes& p) { set_u16(p, 8, 9999); set_u16(p, 10, 9999); set_u16(p, 66, 10000); })),
         cant_load("baba4.ani", "picture baba4/head.pcx cannot be decoded"), bad_picture + "cannot be decoded", 1},
        // The largest picture the decoder takes, empty (two planes), has no square to go into.
        {"pcx-too-large-for-squares",
         package_bytes(edited("baba4/head.pcx", [](Bytes& p) { set_u16(p, 8, 16383); set_u16(p, 10, 16383); p[65] = 2; })),
         cant_load("baba4.ani", "picture baba4/head.pcx is too large"), bad_picture + "16384x16384 is too large for its squares", 1},
        {"pcx-4-bits", package_bytes(edited("baba4/head.pcx", [](Bytes& p) { p[3] = 4; })),
         cant_load("baba4.ani", "picture baba4/head.pcx cannot be decoded"), bad_picture + "cannot be decoded", 1},
        {"pcx-missing", package_bytes(without("baba4/head.pcx")), cant_load("baba4.ani", "picture baba4/head.pcx is missing"), bad_picture + "missing", 1},

        // Animations (baba4.ani unless said).
        {"ani-zero-frames",
         package_bytes(edited("baba4.ani", [](Bytes& a) {
             a = ani_file("baba4", 0, {{"body", {}, {}, {}, {}}, {"head", {}, {}, {}, {}}, {"star", {}, {}, {}, {}}});
         })),
         "-", "\"baba4.ani\": 0 frames; the show needs more than 23", 1},
        {"ani-huge-frames", package_bytes(edited("baba4.ani", [](Bytes& a) { set_u16(a, 9, 65535); })),
         cant_load("baba4.ani", "65535 frames of 3 objects do not fit in its 1222 bytes"), "\"baba4.ani\": 65535 frames and 3 objects need 2555917 bytes but the file has", 1},
        {"ani-huge-objects", package_bytes(edited("baba4.ani", [](Bytes& a) { set_u16(a, 11, 65535); })),
         cant_load("baba4.ani", "30 frames of 65534 objects do not fit in its 1222 bytes"), "\"baba4.ani\": 30 frames and 65534 objects need", 1},
        {"ani-cut-in-record", package_bytes(edited("baba4.ani", [](Bytes& a) { a.resize(a.size() - 100); })),
         cant_load("baba4.ani", "30 frames of 3 objects do not fit in its 1122 bytes"), "\"baba4.ani\": 30 frames and 3 objects need 1222 bytes but the file has 1122", 1},
        {"ani-cut-between-records",
         package_bytes(edited("baba4.ani", [](Bytes& a) { a.resize(13 + 403); })),
         cant_load("baba4.ani", "30 frames of 3 objects do not fit in its 416 bytes"), "\"baba4.ani\": 30 frames and 3 objects need 1222 bytes but the file has 416", 1},
        {"ani-cut-in-header", package_bytes(edited("baba4.ani", [](Bytes& a) { a.resize(7); })),
         cant_load("baba4.ani", "shorter than its header"), "\"baba4.ani\": 7 bytes, shorter than the 13-byte header", 1},
        {"ani-folder-unterminated",
         package_bytes(edited("baba4.ani", [](Bytes& a) { std::memcpy(a.data(), "baba4xxxx", 9); })),
         cant_load("baba4.ani", "folder name without its zero byte"), "\"baba4.ani\": folder field without its zero byte", 1},
        {"ani-missing", package_bytes(without("konec.ani")), cant_load("konec.ani", "not in the package"), "\"konec.ani\": missing; the show loads it", 1},
    };
    return cases;
}

int write_table(const std::string& dir)
{
    std::string tsv;
    for (const Case& c : damaged_cases()) {
        if (!write_bytes(dir + "/" + c.name + ".dat", c.package)) return 1;
        tsv += c.name + "\t" + c.show + "\t" + c.check + "\t" + std::to_string(c.check_status) + "\n";
    }
    return write_bytes(dir + "/cases.tsv", Bytes(tsv.begin(), tsv.end())) ? 0 : 1;
}

// One second-long stretch or more of a tone, as an MP3 of its own.
struct SoundPart {
    int    rate, channels;
    double seconds, left_hz, right_hz;
};

Bytes part_mp3(const SoundPart& p, int kbps = 128, bool info_frame = true)
{
    const int frames = static_cast<int>(p.rate * p.seconds);
    return encode_mp3(tone(p.rate, p.channels, frames, p.left_hz, p.right_hz), p.rate, p.channels, kbps,
                      info_frame);
}

Bytes cut_inside_frame(const Bytes& mp3, double fraction) { return cut(mp3, std::size_t(mp3.size() * fraction) + 77); }

// A soundtrack damaged in every way at once and shorter than the show: a large ID3 tag first,
// then tones joined with junk that cuts into a frame, a hole of zeros, a part at 22.05 kHz, a
// second large tag, a mono part and a 48 kHz part cut inside a frame. Parts that do not end
// inside a frame are whole files, each with its header frame. *sound_seconds: what plays.
Bytes damaged_soundtrack(double* sound_seconds)
{
    const SoundPart parts[] = {{44100, 2, 30, 440, 660}, {44100, 2, 25, 550, 825}, {22050, 2, 25, 330, 495},
                               {44100, 1, 25, 660, 660}, {48000, 2, 30, 392, 588}};
    const double last_kept = 2.0 / 3.0;
    const Bytes b = joined({id3v2_tag(3 << 20), cut_inside_frame(part_mp3(parts[0]), 0.999), junk(48 << 10, 19),
                            part_mp3(parts[1]), Bytes(256 << 10, 0), part_mp3(parts[2]), id3v2_tag(512 << 10),
                            part_mp3(parts[3]), cut_inside_frame(part_mp3(parts[4]), last_kept)});
    *sound_seconds = 0;
    for (const SoundPart& p : parts) *sound_seconds += p.seconds;
    *sound_seconds -= parts[4].seconds * (1 - last_kept);
    return b;
}

int write_soundtrack(const std::string& dir)
{
    double seconds = 0;
    const Bytes mp3 = damaged_soundtrack(&seconds);
    if (mp3.empty() || !write_bytes(dir + "/kvl.mp3", mp3)) return 1;
    std::printf("sound %.1f s, %zu bytes\n", seconds, mp3.size());
    return 0;
}

// Layer I or II frames of silence (every allocation 0), MPEG-1, 128 kbit/s, 44.1 kHz, stereo,
// which the encoder cannot make; the fuzzer takes other layers' decoders from these.
Bytes silent_frames(int layer, int count)
{
    const std::size_t size = layer == 1 ? 12 * 128000 / 44100 * 4 : 144 * 128000 / 44100;
    Bytes frame(size, 0);
    frame[0] = 0xFF;
    frame[1] = layer == 1 ? 0xFF : 0xFD;  // sync, MPEG-1, the layer, no checksum
    frame[2] = layer == 1 ? 0x40 : 0x80;  // the bit rate's index, 44.1 kHz, no padding
    frame[3] = 0x04;                      // stereo, original
    Bytes b;
    for (int i = 0; i < count; ++i) b.insert(b.end(), frame.begin(), frame.end());
    return b;
}

// A track input for the track fuzzer: flags byte, key count byte, then per key 9 floats (x, y,
// angle, frame, tension, continuity, bias, ease_to, ease_from), then evaluation times.
Bytes track_seed(int flags, const std::vector<std::vector<float>>& keys, const std::vector<float>& times)
{
    Bytes b = {static_cast<std::uint8_t>(flags), static_cast<std::uint8_t>(keys.size())};
    for (const auto& k : keys)
        for (int i = 0; i < 9; ++i) put_f32(b, i < int(k.size()) ? k[i] : 0.0f);
    for (float t : times) put_f32(b, t);
    return b;
}

int write_seeds(const std::string& dir)
{
    const std::vector<Entry> show = show_entries();
    std::vector<Entry> one_show_animation;
    for (const Entry& e : show)
        if (e.name.starts_with("buchty")) one_show_animation.push_back(e);

    // A small package of one animation: few frames, so the fuzzer's inputs stay short.
    std::vector<AniObject> objects = {{"a", {0, 30, 90}, {0, 10, 5}, {0, 64, -200}, {0, 1, 0}},
                                      {"long-name", {-20, 700}, {590, -30}, {3, 3}, {0, 0}}};
    const Bytes small_anim = package_bytes({{"f/a.pcx", pcx_picture(7, 5, 1)},
                                            {"f/long-name.pcx", pcx_picture(4, 9, 2)},
                                            {"s.ani", ani_file("f", 3, objects)}});
    PcxSpec planes2;
    planes2.x_max = 5;
    planes2.y_max = 2;
    planes2.planes = 2;
    PcxSpec wide_rows;
    wide_rows.x_max = 4;
    wide_rows.y_max = 3;
    wide_rows.bytes_per_line = 70;

    const struct {
        std::string target, name;
        Bytes       bytes;
    } seeds[] = {
        {"package", "two-entries", package_bytes({{"a.ani", {1, 2, 3}}, {"b/c.pcx", {4, 5}}})},
        {"package", "letters", package_bytes({{"a", {1}}, {"ab", {2}}, {"b", {}}, {"zz/y", {3, 4, 5}}, {"~", {6}}})},
        {"package", "empty", package_bytes({})},
        {"package", "one-entry", package_bytes({{"fanclub.ani", {9, 9, 9, 9}}})},
        {"pcx", "small", pcx_picture(6, 4, 3)},
        {"pcx", "no-palette", pcx_file(wide_rows, pcx_encode(5, 4, Bytes(20, 7), 70), 0, false)},
        {"pcx", "two-planes", pcx_file(planes2, {}, 9)},
        {"pcx", "odd-size", pcx_picture(13, 1, 200)},
        {"animation", "small", small_anim},
        {"animation", "one-show-animation", package_bytes(one_show_animation)},
        {"pack_check", "small", small_anim},
        {"pack_check", "one-show-animation", package_bytes(one_show_animation)},
        {"pack_check", "letters", package_bytes({{"a", {1}}, {"ab", {2}}, {"b", {}}, {"zz/y", {3, 4, 5}}, {"~", {6}}})},
        {"track", "open", track_seed(0, {{0, 0, 0, 0}, {10, 5, 64, 1}, {40, -5, 128, 2}}, {0.5f, 1.5f, 2.5f, -1})},
        {"track", "looped",
         track_seed(1, {{0, 0, 0, 0}, {10, 1, 1, 1}, {30, 2, 2, 2}, {20, 3, 3, 3}, {0, 0, 0, 4}}, {6.5f, -1, 4})},
        {"track", "repeat-eased",
         track_seed(2, {{0, 0, 0, 0, 0.5f, -0.5f, 1, 0, 0.5f}, {10, 10, 10, 10, 0, 0, 0, 1, 1}, {3, 3, 3, 12, 0, 0, 0, 1, 0}},
                    {2.5f, 11, 13.5f})},
        {"track", "one-key", track_seed(0, {{7, 8, 9, 3}}, {-1, 3, 100})},
        {"running_order", "builtin", builtin_running_order_bytes()},
        {"running_order", "three-scenes",
         running_order_bytes({"a.ani", "b.ani"}, {{0, 0, 0}, {6, 0, 6}, {10, 1, 0.5f}, {20, 0, 5}, {30, -1, 0}}, 29.5f,
                             {{0, 0, 1, true}, {0, 28, 30, false}, {1, 10, 11.25f, true}}, 1)},
        {"running_order", "one-scene", running_order_bytes({"scene.ani"}, {{0, 0, 0}, {1, -1, 0}}, 1)},
        {"mp3", "stereo-44k", part_mp3({44100, 2, 0.1, 440, 660})},
        {"mp3", "mono-22k-no-header-frame", part_mp3({22050, 1, 0.2, 500, 500}, 32, false)},
        {"mp3", "mono-8k", part_mp3({8000, 1, 0.5, 300, 300}, 24)},
        // Four seconds in 4 kB: more than the library decodes ahead, so its decoder thread runs.
        {"mp3", "mono-8k-four-seconds", part_mp3({8000, 1, 4, 300, 300}, 8, false)},
        {"mp3", "tagged", joined({id3v2_tag(300), part_mp3({48000, 2, 0.05, 600, 900}), id3v1_tag("kovalin")})},
        {"mp3", "damaged-parts",
         joined({cut_inside_frame(part_mp3({44100, 2, 0.05, 440, 660}), 0.9), junk(200, 3),
                 part_mp3({22050, 1, 0.1, 330, 330}, 64), Bytes(300, 0), part_mp3({48000, 2, 0.05, 392, 588})})},
        {"mp3", "layer-1", silent_frames(1, 8)},
        {"mp3", "layer-2", silent_frames(2, 8)},
    };
    for (const auto& s : seeds) {
        if (s.bytes.empty()) {
            std::fprintf(stderr, "kvl-damage: the seed %s/%s came out empty\n", s.target.c_str(), s.name.c_str());
            return 1;
        }
        const std::string folder = dir + "/" + s.target;
        ::mkdir(folder.c_str(), 0755);
        if (!write_bytes(folder + "/" + s.name, s.bytes)) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc == 3 ? argv[1] : "";
    if (command == "show") return write_bytes(std::string(argv[2]) + "/kvl.dat", package_bytes(show_entries())) ? 0 : 1;
    if (command == "table") return write_table(argv[2]);
    if (command == "seeds") return write_seeds(argv[2]);
    if (command == "soundtrack") return write_soundtrack(argv[2]);
    std::fprintf(stderr,
                 "usage: kvl-damage show DIR        a small valid show package, DIR/kvl.dat\n"
                 "       kvl-damage table DIR       damaged copies DIR/<case>.dat and DIR/cases.tsv\n"
                 "       kvl-damage soundtrack DIR  a soundtrack damaged in every way, DIR/kvl.mp3\n"
                 "       kvl-damage seeds DIR       fuzz seed inputs DIR/<target>/<name>\n");
    return 2;
}
