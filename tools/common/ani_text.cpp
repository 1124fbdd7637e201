// ani_text.cpp -- the JSON document of an animation: writing it and reading it back with the
// place of every value, so that a problem names its line and field.
#include "ani_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "json_text.h"

namespace {

using Json = JsonText;

// The one NaN bit pattern written and read as "nan". Any other NaN is written as its bits in hex.
constexpr std::uint32_t plain_nan_bits = 0x7fc00000;

// ---- writing ---------------------------------------------------------------------------------

// A byte field as a string: trailing zero bytes dropped, each byte one character (U+0000 to
// U+00FF), written with escapes for everything outside printable ASCII.
std::string field_text(const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0 && bytes[size - 1] == 0) --size;
    // Each byte becomes one character: below 0x80 as itself, otherwise as two UTF-8 bytes. For
    // example, 0xE9 gives 0xC3 0xA9. Only trailing zeros are dropped, so a zero before other bytes
    // stays.
    std::string utf8;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = bytes[i];
        if (b < 0x80) {
            utf8.push_back(static_cast<char>(b));
        } else {
            utf8.push_back(static_cast<char>(0xC0 | b >> 6));
            utf8.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return Json(utf8).dump(-1, ' ', true);
}

std::string float_text(std::uint32_t bits)
{
    const float f = ani_float(bits);
    // JSON has no numbers for infinities or NaNs, so only finite values are written as numbers;
    // the others become strings.
    if (std::isfinite(f)) return json_text_float(f);
    if (std::isinf(f)) return f > 0 ? "\"inf\"" : "\"-inf\"";
    if (bits == plain_nan_bits) return "\"nan\"";
    char hex[16];
    // The quoted form "0x" plus eight hex digits takes 12 characters and its terminator, well
    // within the 16-byte buffer.
    std::snprintf(hex, sizeof hex, "\"0x%08x\"", static_cast<unsigned>(bits));
    return hex;
}

// ---- reading ---------------------------------------------------------------------------------

// A byte field from its string: one byte per character U+0000 to U+00FF, padded with zero bytes.
void byte_field(const Json& v, const std::string& pointer, std::uint8_t* field, std::size_t size, bool needs_zero)
{
    if (!v.is_string()) json_text_problem(pointer, std::string("must be a string, not ") + json_text_type_name(v));
    const std::string& s = v.get_ref<const std::string&>();
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            bytes.push_back(c);
            ++i;
        } else if ((c & 0xE0) == 0xC0 && c <= 0xC3 && i + 1 < s.size()) {
            bytes.push_back(static_cast<std::uint8_t>((c & 0x1F) << 6 | (static_cast<unsigned char>(s[i + 1]) & 0x3F)));
            i += 2;
        } else {
            json_text_problem(pointer, "holds a character beyond \\u00ff; each character stands for one byte");
        }
    }
    const bool has_zero = std::find(bytes.begin(), bytes.end(), 0) != bytes.end();
    // When the field must keep a zero byte and the text holds none, one byte is set aside for it.
    // A folder field of size N then takes at most N-1 characters.
    const std::size_t most = needs_zero && !has_zero ? size - 1 : size;
    if (bytes.size() > most)
        json_text_problem(pointer, "at most " + std::to_string(most) + " characters, \"" + s + "\" has " +
                             std::to_string(bytes.size()) + (most < size ? " (the field keeps a zero byte)" : ""));
    // The field is zeroed before the copy, so shorter text is padded with zeros. This mirrors
    // field_text dropping trailing zeros, so the field survives a round trip.
    std::memset(field, 0, size);
    if (!bytes.empty()) std::memcpy(field, bytes.data(), bytes.size());
}

std::uint32_t float_bits(const Json& v, const std::string& pointer, const char* what)
{
    if (v.is_number()) return ani_float_bits(json_text_number(v, pointer, what));
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s == "inf") return ani_float_bits(INFINITY);
        if (s == "-inf") return ani_float_bits(-INFINITY);
        if (s == "nan") return plain_nan_bits;
        // Only "0x" followed by exactly eight hex digits is accepted, which is the form float_text
        // writes for other NaNs.
        if (s.size() == 10 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
            s.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos)
            return static_cast<std::uint32_t>(std::stoul(s.substr(2), nullptr, 16));
    }
    // This point is reached by a non-numeric value or by any string that none of the forms above
    // matched.
    json_text_problem(pointer, std::string(what) + " must be a number, or \"inf\", \"-inf\", \"nan\" or the bits as \"0x7fc00001\", not " +
                         (v.is_string() ? "\"" + v.get<std::string>() + "\"" : json_text_type_name(v)));
}

std::vector<std::uint8_t> hex_bytes(const Json& v, const std::string& pointer)
{
    if (!v.is_string()) json_text_problem(pointer, std::string("must be a string of hexadecimal digits, not ") + json_text_type_name(v));
    const std::string& s = v.get_ref<const std::string&>();
    // An odd length or a non-hex character is refused. "0aff" gives the bytes 10 and 255.
    if (s.size() % 2 != 0 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        json_text_problem(pointer, "must be pairs of hexadecimal digits, one pair per byte");
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < s.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
    return out;
}

AniRecord read_object(const Json& o, const std::string& pointer, int frames)
{
    // The object's members are checked against name, aux and keys before any of them is read.
    json_text_members(o, pointer, {"name", "aux", "keys"}, {});
    AniRecord r;
    byte_field(o["name"], pointer + "/name", r.name, ani_name_size, false);
    const Json& aux = o["aux"];
    if (!aux.is_array() || aux.size() != 2) json_text_problem(pointer + "/aux", "must be a list of two numbers from 0 to 65535");
    r.aux0 = static_cast<std::uint16_t>(json_text_integer(aux[0], pointer + "/aux/0", 0, 65535, "a number"));
    r.aux1 = static_cast<std::uint16_t>(json_text_integer(aux[1], pointer + "/aux/1", 0, 65535, "a number"));
    const Json& keys = o["keys"];
    const std::string keys_pointer = pointer + "/keys";
    if (!keys.is_array()) json_text_problem(keys_pointer, std::string("must be a list of keys, not ") + json_text_type_name(keys));
    // One key per frame gives every per-frame list frame_count entries, as ani_file_problem
    // demands.
    if (keys.size() != static_cast<std::size_t>(frames))
        json_text_problem(keys_pointer, std::to_string(keys.size()) + " keys, but \"frames\" is " + std::to_string(frames) +
                                  ": one key per frame");
    for (std::size_t j = 0; j < keys.size(); ++j) {
        const Json& key = keys[j];
        const std::string at = keys_pointer + "/" + std::to_string(j);
        if (!key.is_array() || key.size() < 3 || key.size() > 4)
            json_text_problem(at, "a key is [x, y, angle] or [x, y, angle, hidden]");
        r.x.push_back(float_bits(key[0], at + "/0", "x"));
        r.y.push_back(float_bits(key[1], at + "/1", "y"));
        r.angle.push_back(float_bits(key[2], at + "/2", "the angle"));
        // A three-item key means hidden is 0. The writer leaves out a hidden value of 0, so both
        // forms read back the same.
        r.hidden.push_back(key.size() == 4 ? static_cast<std::uint8_t>(json_text_integer(key[3], at + "/3", 0, 255, "hidden, a byte"))
                                           : 0);
    }
    return r;
}

void read_document(const Json& doc, AniFile* out)
{
    // format, folder, frames and objects are in the first list. object_count and tail are in the
    // second and are read below only when present.
    json_text_members(doc, "", {"format", "folder", "frames", "objects"}, {"object_count", "tail"});
    const Json& format = doc["format"];
    // format must be an integer equal to ani_text_format. dump() shows in the message whatever was
    // given instead.
    if (!format.is_number_integer() || format.get<std::int64_t>() != ani_text_format)
        json_text_problem("/format", "is " + format.dump() + "; this program reads format " + std::to_string(ani_text_format));
    // The folder must keep a zero byte; the name field, read with false, need not.
    byte_field(doc["folder"], "/folder", out->folder, ani_folder_size, true);
    out->frame_count = static_cast<std::uint16_t>(json_text_integer(doc["frames"], "/frames", 0, 65535, "a count"));
    const Json& objects = doc["objects"];
    if (!objects.is_array()) json_text_problem("/objects", std::string("must be a list of objects, not ") + json_text_type_name(objects));
    // The stored count is the number of records plus 1 in 16 bits, so 65534 objects give the
    // largest count, 65535.
    if (objects.size() > 65534) json_text_problem("/objects", "more than 65534 objects");
    for (std::size_t k = 0; k < objects.size(); ++k)
        out->objects.push_back(read_object(objects[k], "/objects/" + std::to_string(k), out->frame_count));
    // The default stored count. An explicit "object_count": 0 is accepted only with no objects,
    // matching the writer, which emits it only for a stored 0.
    out->object_count = static_cast<std::uint16_t>(objects.size() + 1);
    if (doc.contains("object_count")) {
        const Json& count = doc["object_count"];
        if (!count.is_number_integer() || count.get<std::int64_t>() != 0)
            json_text_problem("/object_count", "may only be 0, for a file without objects that stores the count 0; "
                                     "otherwise the count follows from the objects");
        if (!objects.empty()) json_text_problem("/object_count", "0 stands only for a file without objects");
        out->object_count = 0;
    }
    if (doc.contains("tail")) out->tail = hex_bytes(doc["tail"], "/tail");
}

}  // namespace

std::string ani_text_write(const AniFile& file, const std::vector<std::string>& key_notes)
{
    // The notes are used only when there is exactly one per frame. Each nonempty note follows its
    // key line as "// note".
    const bool noted = key_notes.size() == file.frame_count;
    std::string t = "{\n";
    t += "  \"format\": " + std::to_string(ani_text_format) + ",\n";
    t += "  \"folder\": " + field_text(file.folder, ani_folder_size) + ",\n";
    t += "  \"frames\": " + std::to_string(file.frame_count) + ",\n";
    // Written only for a stored 0, since any other count follows from the objects.
    if (file.object_count == 0) t += "  \"object_count\": 0,\n";
    t += "  \"objects\": [";
    for (std::size_t k = 0; k < file.objects.size(); ++k) {
        const AniRecord& r = file.objects[k];
        t += k == 0 ? "\n" : ",\n";
        t += "    {\n";
        t += "      \"name\": " + field_text(r.name, ani_name_size) + ",\n";
        t += "      \"aux\": [" + std::to_string(r.aux0) + ", " + std::to_string(r.aux1) + "],\n";
        t += "      \"keys\": [";
        // r.x.size() sets the key count for all four lists, which relies on them being the same
        // length. hidden is written only when it is nonzero.
        for (std::size_t j = 0; j < r.x.size(); ++j) {
            t += "\n        [";
            t += float_text(r.x[j]) + ", " + float_text(r.y[j]) + ", " + float_text(r.angle[j]);
            if (r.hidden[j] != 0) t += ", " + std::to_string(r.hidden[j]);
            t += j + 1 < r.x.size() ? "]," : "]";
            if (noted && !key_notes[j].empty()) t += "  // " + key_notes[j];
        }
        // An object with no keys closes its list on the same line, as "[]".
        t += r.x.empty() ? "]\n" : "\n      ]\n";
        t += "    }";
    }
    t += file.objects.empty() ? "]" : "\n  ]";
    if (!file.tail.empty()) {
        t += ",\n  \"tail\": \"";
        // The tail is written as two lowercase hex digits per byte, the form hex_bytes reads back.
        for (const std::uint8_t b : file.tail) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", b);
            t += hex;
        }
        t += "\"";
    }
    t += "\n}\n";
    return t;
}

int ani_text_read(const std::string& text, const std::string& shown, AniFile* out, std::string* error)
{
    *out = AniFile{};
    JsonDocument doc;
    // read_document runs as the callback on the parsed root. The shown name goes in front of each
    // message.
    if (json_text_read(text, shown, &doc, [out](const JsonText& root) { read_document(root, out); }, error)) return 1;
    *out = AniFile{};
    return 0;
}
