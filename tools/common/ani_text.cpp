// ani_text.cpp -- the JSON document of an animation: writing it and reading it back with the
// place of every value, so that a problem names its line and field.
#include "ani_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// Numbers with a fraction are read and written as single-precision floats, the values of the
// file: the shortest text that reads back as the same float, and no rounding through a double.
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

constexpr std::uint32_t plain_nan_bits = 0x7fc00000;

// ---- writing ---------------------------------------------------------------------------------

// A byte field as a string: trailing zero bytes dropped, each byte one character (U+0000 to
// U+00FF), written with escapes for everything outside printable ASCII.
std::string field_text(const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0 && bytes[size - 1] == 0) --size;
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
    if (std::isfinite(f)) return Json(f).dump();
    if (std::isinf(f)) return f > 0 ? "\"inf\"" : "\"-inf\"";
    if (bits == plain_nan_bits) return "\"nan\"";
    char hex[16];
    std::snprintf(hex, sizeof hex, "\"0x%08x\"", static_cast<unsigned>(bits));
    return hex;
}

// ---- reading: a document with the line of every value ----------------------------------------

// Reads the text one character at a time and remembers the furthest character handed out, which
// is the parser's position when it reports a value.
struct TrackingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char*  at = nullptr;
    const char*  base = nullptr;
    std::size_t* furthest = nullptr;

    reference operator*() const
    {
        *furthest = static_cast<std::size_t>(at - base);
        return *at;
    }
    TrackingIterator& operator++()
    {
        ++at;
        return *this;
    }
    TrackingIterator operator++(int)
    {
        TrackingIterator old = *this;
        ++at;
        return old;
    }
    bool operator==(const TrackingIterator& o) const { return at == o.at; }
    bool operator!=(const TrackingIterator& o) const { return at != o.at; }
};

// Where a value stands: its line, and its field as people read it ("objects[2].keys[5]").
struct Place {
    int         line = 0;
    std::string field;
};

// Builds the document and the place of every value (by JSON pointer), refusing a field given
// twice, which a plain parse would let the last one win silently.
class PlacedDocument {
public:
    PlacedDocument(const std::string& text, std::size_t* furthest) : text_(text), furthest_(furthest) {}

    Json                         root;
    std::map<std::string, Place> places;
    std::string                  error;   // the parse's one message, without the file name

    bool null() { return value(Json(nullptr)); }
    bool boolean(bool v) { return value(Json(v)); }
    bool number_integer(std::int64_t v) { return value(Json(v)); }
    bool number_unsigned(std::uint64_t v) { return value(Json(v)); }
    bool number_float(float v, const std::string&) { return value(Json(v)); }
    bool string(std::string& v) { return value(Json(v)); }
    bool binary(Json::binary_t& v) { return value(Json::binary(v)); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& k)
    {
        Frame& f = stack_.back();
        if (f.value->contains(k)) {
            error = std::to_string(line_now()) + ": " + child_field(f, k) + ": given twice";
            return false;
        }
        f.key = k;
        f.key_line = line_now();
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e)
    {
        // The library's message starts "[json.exception.KIND] " and, for syntax errors, "parse
        // error at line L, column C: "; the place is given here the same way for every kind.
        std::string what = e.what();
        if (what.starts_with("[")) what = what.substr(std::min(what.size(), what.find("] ") + 2));
        if (what.starts_with("parse error")) what = what.substr(std::min(what.size(), what.find(": ") + 2));
        const std::size_t last = std::min(position > 0 ? position - 1 : 0, text_.size());
        const std::size_t line_start = last == 0 ? std::string::npos : text_.rfind('\n', last - 1);
        const std::size_t column = last - (line_start == std::string::npos ? 0 : line_start + 1) + 1;
        error = std::to_string(line_of(last)) + ":" + std::to_string(column) + ": " + what;
        return false;
    }

private:
    struct Frame {
        Json*       value;
        std::string pointer, field;
        std::string key;
        int         key_line = 0;
    };

    int line_of(std::size_t at) const
    {
        return 1 + static_cast<int>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    }
    int line_now() const { return line_of(std::min(*furthest_, text_.size())); }

    static std::string child_field(const Frame& f, const std::string& k)
    {
        return f.field.empty() ? k : f.field + "." + k;
    }

    // Places v in its container (or as the root) and returns it.
    Json* place(Json&& v, Place* where, std::string* pointer)
    {
        if (stack_.empty()) {
            root = std::move(v);
            *pointer = "";
            where->line = line_now();
            return &root;
        }
        Frame& f = stack_.back();
        if (f.value->is_object()) {
            *pointer = f.pointer + "/" + f.key;
            *where = {f.key_line, child_field(f, f.key)};
            return &((*f.value)[f.key] = std::move(v));
        }
        const std::size_t index = f.value->size();
        *pointer = f.pointer + "/" + std::to_string(index);
        *where = {line_now(), f.field + "[" + std::to_string(index) + "]"};
        f.value->push_back(std::move(v));
        return &f.value->back();
    }

    bool value(Json&& v)
    {
        Place where;
        std::string pointer;
        place(std::move(v), &where, &pointer);
        places[pointer] = where;
        return true;
    }

    bool open(Json&& container)
    {
        Place where;
        std::string pointer;
        Json* at = place(std::move(container), &where, &pointer);
        places[pointer] = where;
        stack_.push_back({at, pointer, where.field, {}, 0});
        return true;
    }

    bool close()
    {
        stack_.pop_back();
        return true;
    }

    const std::string&  text_;
    std::size_t*        furthest_;
    std::vector<Frame>  stack_;
};

// A problem with a value of the document, thrown to the one place that turns it into the message.
struct Problem {
    std::string pointer;
    std::string what;
};

[[noreturn]] void problem(const std::string& pointer, const std::string& what) { throw Problem{pointer, what}; }

const char* type_name(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "a list";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "true or false";
    case Json::value_t::null: return "null";
    default: return "a number";
    }
}

// The members of an object, each of the names allowed, the required ones present.
void check_members(const Json& object, const std::string& pointer, const std::vector<const char*>& required,
                   const std::vector<const char*>& optional)
{
    if (!object.is_object()) problem(pointer, std::string("must be an object, not ") + type_name(object));
    std::string allowed;
    for (const auto* list : {&required, &optional})
        for (const char* n : *list) allowed += std::string(allowed.empty() ? "" : ", ") + n;
    for (const auto& [k, v] : object.items()) {
        bool known = false;
        for (const auto* list : {&required, &optional})
            for (const char* n : *list) known = known || k == n;
        if (!known) problem(pointer + "/" + k, "unknown field (the fields here are " + allowed + ")");
    }
    for (const char* n : required)
        if (!object.contains(n)) problem(pointer, std::string("the field \"") + n + "\" is missing");
}

long long integer(const Json& v, const std::string& pointer, long long low, long long high, const char* what)
{
    const std::string range = std::string(what) + " from " + std::to_string(low) + " to " + std::to_string(high);
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) problem(pointer, "must be " + range);
        return static_cast<long long>(v.get<std::uint64_t>());
    }
    if (v.is_number_integer()) {
        const long long n = v.get<std::int64_t>();
        if (n < low || n > high) problem(pointer, "must be " + range);
        return n;
    }
    problem(pointer, "must be " + range + ", not " + (v.is_number_float() ? "a number with a fraction" : type_name(v)));
}

// A byte field from its string: one byte per character U+0000 to U+00FF, padded with zero bytes.
void byte_field(const Json& v, const std::string& pointer, std::uint8_t* field, std::size_t size, bool needs_zero)
{
    if (!v.is_string()) problem(pointer, std::string("must be a string, not ") + type_name(v));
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
            problem(pointer, "holds a character beyond \\u00ff; each character stands for one byte");
        }
    }
    const bool has_zero = std::find(bytes.begin(), bytes.end(), 0) != bytes.end();
    const std::size_t most = needs_zero && !has_zero ? size - 1 : size;
    if (bytes.size() > most)
        problem(pointer, "at most " + std::to_string(most) + " characters, \"" + s + "\" has " +
                             std::to_string(bytes.size()) + (most < size ? " (the field keeps a zero byte)" : ""));
    std::memset(field, 0, size);
    if (!bytes.empty()) std::memcpy(field, bytes.data(), bytes.size());
}

std::uint32_t float_bits(const Json& v, const std::string& pointer, const char* what)
{
    if (v.is_number_float()) return ani_float_bits(v.get<float>());
    if (v.is_number_unsigned()) return ani_float_bits(static_cast<float>(v.get<std::uint64_t>()));
    if (v.is_number_integer()) return ani_float_bits(static_cast<float>(v.get<std::int64_t>()));
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s == "inf") return ani_float_bits(INFINITY);
        if (s == "-inf") return ani_float_bits(-INFINITY);
        if (s == "nan") return plain_nan_bits;
        if (s.size() == 10 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
            s.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos)
            return static_cast<std::uint32_t>(std::stoul(s.substr(2), nullptr, 16));
    }
    problem(pointer, std::string(what) + " must be a number, or \"inf\", \"-inf\", \"nan\" or the bits as \"0x7fc00001\", not " +
                         (v.is_string() ? "\"" + v.get<std::string>() + "\"" : type_name(v)));
}

std::vector<std::uint8_t> hex_bytes(const Json& v, const std::string& pointer)
{
    if (!v.is_string()) problem(pointer, std::string("must be a string of hexadecimal digits, not ") + type_name(v));
    const std::string& s = v.get_ref<const std::string&>();
    if (s.size() % 2 != 0 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        problem(pointer, "must be pairs of hexadecimal digits, one pair per byte");
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < s.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
    return out;
}

AniRecord read_object(const Json& o, const std::string& pointer, int frames)
{
    check_members(o, pointer, {"name", "aux", "keys"}, {});
    AniRecord r;
    byte_field(o["name"], pointer + "/name", r.name, ani_name_size, false);
    const Json& aux = o["aux"];
    if (!aux.is_array() || aux.size() != 2) problem(pointer + "/aux", "must be a list of two numbers from 0 to 65535");
    r.aux0 = static_cast<std::uint16_t>(integer(aux[0], pointer + "/aux/0", 0, 65535, "a number"));
    r.aux1 = static_cast<std::uint16_t>(integer(aux[1], pointer + "/aux/1", 0, 65535, "a number"));
    const Json& keys = o["keys"];
    const std::string keys_pointer = pointer + "/keys";
    if (!keys.is_array()) problem(keys_pointer, std::string("must be a list of keys, not ") + type_name(keys));
    if (keys.size() != static_cast<std::size_t>(frames))
        problem(keys_pointer, std::to_string(keys.size()) + " keys, but \"frames\" is " + std::to_string(frames) +
                                  ": one key per frame");
    for (std::size_t j = 0; j < keys.size(); ++j) {
        const Json& key = keys[j];
        const std::string at = keys_pointer + "/" + std::to_string(j);
        if (!key.is_array() || key.size() < 3 || key.size() > 4)
            problem(at, "a key is [x, y, angle] or [x, y, angle, hidden]");
        r.x.push_back(float_bits(key[0], at + "/0", "x"));
        r.y.push_back(float_bits(key[1], at + "/1", "y"));
        r.angle.push_back(float_bits(key[2], at + "/2", "the angle"));
        r.hidden.push_back(key.size() == 4 ? static_cast<std::uint8_t>(integer(key[3], at + "/3", 0, 255, "hidden, a byte"))
                                           : 0);
    }
    return r;
}

void read_document(const Json& doc, AniFile* out)
{
    check_members(doc, "", {"format", "folder", "frames", "objects"}, {"object_count", "tail"});
    const Json& format = doc["format"];
    if (!format.is_number_integer() || format.get<std::int64_t>() != ani_text_format)
        problem("/format", "is " + format.dump() + "; this program reads format " + std::to_string(ani_text_format));
    byte_field(doc["folder"], "/folder", out->folder, ani_folder_size, true);
    out->frame_count = static_cast<std::uint16_t>(integer(doc["frames"], "/frames", 0, 65535, "a count"));
    const Json& objects = doc["objects"];
    if (!objects.is_array()) problem("/objects", std::string("must be a list of objects, not ") + type_name(objects));
    if (objects.size() > 65534) problem("/objects", "more than 65534 objects");
    for (std::size_t k = 0; k < objects.size(); ++k)
        out->objects.push_back(read_object(objects[k], "/objects/" + std::to_string(k), out->frame_count));
    out->object_count = static_cast<std::uint16_t>(objects.size() + 1);
    if (doc.contains("object_count")) {
        const Json& count = doc["object_count"];
        if (!count.is_number_integer() || count.get<std::int64_t>() != 0)
            problem("/object_count", "may only be 0, for a file without objects that stores the count 0; "
                                     "otherwise the count follows from the objects");
        if (!objects.empty()) problem("/object_count", "0 stands only for a file without objects");
        out->object_count = 0;
    }
    if (doc.contains("tail")) out->tail = hex_bytes(doc["tail"], "/tail");
}

}  // namespace

std::string ani_text_write(const AniFile& file)
{
    std::string t = "{\n";
    t += "  \"format\": " + std::to_string(ani_text_format) + ",\n";
    t += "  \"folder\": " + field_text(file.folder, ani_folder_size) + ",\n";
    t += "  \"frames\": " + std::to_string(file.frame_count) + ",\n";
    if (file.object_count == 0) t += "  \"object_count\": 0,\n";
    t += "  \"objects\": [";
    for (std::size_t k = 0; k < file.objects.size(); ++k) {
        const AniRecord& r = file.objects[k];
        t += k == 0 ? "\n" : ",\n";
        t += "    {\n";
        t += "      \"name\": " + field_text(r.name, ani_name_size) + ",\n";
        t += "      \"aux\": [" + std::to_string(r.aux0) + ", " + std::to_string(r.aux1) + "],\n";
        t += "      \"keys\": [";
        for (std::size_t j = 0; j < r.x.size(); ++j) {
            t += j == 0 ? "\n        [" : ",\n        [";
            t += float_text(r.x[j]) + ", " + float_text(r.y[j]) + ", " + float_text(r.angle[j]);
            if (r.hidden[j] != 0) t += ", " + std::to_string(r.hidden[j]);
            t += "]";
        }
        t += r.x.empty() ? "]\n" : "\n      ]\n";
        t += "    }";
    }
    t += file.objects.empty() ? "]" : "\n  ]";
    if (!file.tail.empty()) {
        t += ",\n  \"tail\": \"";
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
    std::size_t furthest = 0;
    PlacedDocument doc(text, &furthest);
    const TrackingIterator first{text.data(), text.data(), &furthest};
    const TrackingIterator last{text.data() + text.size(), text.data(), &furthest};
    if (!Json::sax_parse(first, last, &doc, nlohmann::detail::input_format_t::json, true, true)) {
        *error = shown + ":" + doc.error;
        return 0;
    }
    try {
        read_document(doc.root, out);
    } catch (const Problem& p) {
        const auto it = doc.places.find(p.pointer);
        const Place place = it != doc.places.end() ? it->second : Place{};
        *error = shown + ":" + std::to_string(place.line) + ": " + (place.field.empty() ? "" : place.field + ": ") + p.what;
        *out = AniFile{};
        return 0;
    }
    return 1;
}
