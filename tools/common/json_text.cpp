// json_text.cpp -- parsing a tools' JSON text with the place of every value, and the checks of
// its values that name those places.
#include "json_text.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace {

// Reads the text one character at a time and remembers the furthest character handed out, which
// is the parser's position when it reports a value.
struct TrackingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // furthest points at a count shared with PlacedDocument; every dereference writes the offset
    // of the character read into it.
    const char*  at = nullptr;
    const char*  base = nullptr;
    std::size_t* furthest = nullptr;

    // The position is set when a character is read, not when the iterator moves, so furthest is
    // the offset of the last character the parser has looked at.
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
    // Only at is compared; base and furthest are the same for the first and last iterators of a
    // parse.
    bool operator==(const TrackingIterator& o) const { return at == o.at; }
    bool operator!=(const TrackingIterator& o) const { return at != o.at; }
};

// Builds the document and the place of every value (by JSON pointer), refusing a field given
// twice.
class PlacedDocument {
public:
    PlacedDocument(const std::string& text, std::size_t* furthest, JsonDocument* doc)
        : text_(text), furthest_(furthest), doc_(doc)
    {
    }

    std::string error;   // the parse's one message

    bool null() { return value(JsonText(nullptr)); }
    bool boolean(bool v) { return value(JsonText(v)); }
    bool number_integer(std::int64_t v) { return value(JsonText(v)); }
    bool number_unsigned(std::uint64_t v) { return value(JsonText(v)); }
    // The number's text as written is kept beside the float, so json_text_real can read it again
    // as a double.
    bool number_float(float v, const std::string& written) { return value(JsonText(v), written); }
    bool string(std::string& v) { return value(JsonText(v)); }
    bool binary(JsonText::binary_t& v) { return value(JsonText::binary(v)); }
    bool start_object(std::size_t) { return open(JsonText::object()); }
    bool start_array(std::size_t) { return open(JsonText::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    // The object built so far already holds every earlier key, so a repeat is found here;
    // returning false stops the parse at once. For {"a":1,"a":2} the message is "LINE: a: given
    // twice".
    bool key(std::string& k)
    {
        Frame& f = stack_.back();
        if (f.value->contains(k)) {
            error = std::to_string(line_now()) + ": " + child_field(f, k) + ": given twice";
            return false;
        }
        f.key = k;
        // The key's line is kept because the value is placed later, and the place of an object
        // member is given by its key's line.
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
        // position counts the characters read, so last is the offset of the last one. In "{\n  x"
        // with position 5, last is 4; the newline before it is at 1, so the column is 4 - 2 + 1 =
        // 3 and the line is 2.
        const std::size_t last = std::min(position > 0 ? position - 1 : 0, text_.size());
        // The search starts before last, so a newline at last itself is still on the line it ends;
        // at offset 0 there is no earlier line and the column is 1.
        const std::size_t line_start = last == 0 ? std::string::npos : text_.rfind('\n', last - 1);
        const std::size_t column = last - (line_start == std::string::npos ? 0 : line_start + 1) + 1;
        error = std::to_string(line_of(last)) + ":" + std::to_string(column) + ": " + what;
        return false;
    }

private:
    struct Frame {
        JsonText*   value;
        std::string pointer, field;
        std::string key;
        int         key_line = 0;
    };

    // The parser only moves on, so the lines are counted from where the last count stopped: a
    // count from the start for every value made a long text quadratic to read.
    int line_of(std::size_t at)
    {
        // A place before the last count restarts the count from the start of the text, so the line
        // stays right in any order of calls.
        if (at < counted_to_) {
            counted_to_ = 0;
            lines_before_ = 0;
        }
        lines_before_ += std::count(text_.begin() + static_cast<std::ptrdiff_t>(counted_to_),
                                    text_.begin() + static_cast<std::ptrdiff_t>(at), '\n');
        counted_to_ = at;
        return 1 + static_cast<int>(lines_before_);
    }
    int line_now() { return line_of(std::min(*furthest_, text_.size())); }

    static std::string child_field(const Frame& f, const std::string& k)
    {
        return f.field.empty() ? k : f.field + "." + k;
    }

    // Places v in its container (or as the root) and returns it.
    JsonText* place(JsonText&& v, JsonPlace* where, std::string* pointer)
    {
        // The first value is the root: its pointer is empty, and it has no field.
        if (stack_.empty()) {
            doc_->root = std::move(v);
            *pointer = "";
            where->line = line_now();
            return &doc_->root;
        }
        Frame& f = stack_.back();
        // Inside an object the value goes under the key last given. Its field is the parent's
        // field joined by a dot, and its line is the key's.
        if (f.value->is_object()) {
            *pointer = f.pointer + "/" + f.key;
            *where = {f.key_line, child_field(f, f.key), {}};
            return &((*f.value)[f.key] = std::move(v));
        }
        // Inside a list the index is the size before the push. Under "figures" the pointer is
        // "/figures/0" and the field "figures[0]"; under a root list the field is "[0]".
        const std::size_t index = f.value->size();
        *pointer = f.pointer + "/" + std::to_string(index);
        *where = {line_now(), f.field + "[" + std::to_string(index) + "]", {}};
        f.value->push_back(std::move(v));
        return &f.value->back();
    }

    bool value(JsonText&& v, const std::string& number = {})
    {
        JsonPlace where;
        std::string pointer;
        place(std::move(v), &where, &pointer);
        where.number = number;
        doc_->places[pointer] = where;
        return true;
    }

    bool open(JsonText&& container)
    {
        JsonPlace where;
        std::string pointer;
        JsonText* at = place(std::move(container), &where, &pointer);
        doc_->places[pointer] = where;
        // The frame's pointer into the document stays valid while it is on the stack, because only
        // deeper containers grow until it is closed.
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
    JsonDocument*       doc_;
    std::vector<Frame>  stack_;
    std::size_t         counted_to_ = 0;     // line_of has counted the newlines before this place
    std::ptrdiff_t      lines_before_ = 0;   // how many there are
};

// The document of text and the place of every value. 1, or 0 with "LINE:COLUMN: what" or "LINE:
// FIELD: given twice" in *error.
int parse(const std::string& text, JsonDocument* doc, std::string* error)
{
    *doc = JsonDocument{};
    std::size_t furthest = 0;
    PlacedDocument placed(text, &furthest, doc);
    const TrackingIterator first{text.data(), text.data(), &furthest};
    const TrackingIterator last{text.data() + text.size(), text.data(), &furthest};
    // The last two arguments ask for the whole text to be one value and for comments to be
    // skipped. On failure the document is emptied, so the caller never sees part of a parse.
    if (!JsonText::sax_parse(first, last, &placed, nlohmann::detail::input_format_t::json, true, true)) {
        *error = placed.error;
        *doc = JsonDocument{};
        return 0;
    }
    return 1;
}

// "SHOWN:LINE: FIELD: what", the field and line of the problem's value.
std::string message(const JsonDocument& doc, const std::string& shown, const JsonProblem& p)
{
    const auto it = doc.places.find(p.pointer);
    const JsonPlace place = it != doc.places.end() ? it->second : JsonPlace{};
    return shown + ":" + std::to_string(place.line) + ": " + (place.field.empty() ? "" : place.field + ": ") + p.what;
}

}  // namespace

std::string json_text_float(float value)
{
    return JsonText(value).dump();
}

int json_text_read(const std::string& text, const std::string& shown, JsonDocument* doc,
                   const std::function<void(const JsonText& root)>& read, std::string* error)
{
    // A syntax error already reads "LINE:COLUMN: what"; the prefix makes it "SHOWN:LINE:COLUMN:
    // what".
    if (!parse(text, doc, error)) {
        *error = shown + ":" + *error;
        return 0;
    }
    try {
        // Only a JsonProblem is turned into a message; any other exception from read passes on to
        // the caller.
        read(doc->root);
    } catch (const JsonProblem& p) {
        *error = message(*doc, shown, p);
        return 0;
    }
    return 1;
}

void json_text_problem(const std::string& pointer, const std::string& what)
{
    throw JsonProblem{pointer, what};
}

const char* json_text_type_name(const JsonText& v)
{
    // Each kind not listed, integer, unsigned and float among them, is named "a number".
    switch (v.type()) {
    case JsonText::value_t::object: return "an object";
    case JsonText::value_t::array: return "a list";
    case JsonText::value_t::string: return "a string";
    case JsonText::value_t::boolean: return "true or false";
    case JsonText::value_t::null: return "null";
    default: return "a number";
    }
}

void json_text_members(const JsonText& object, const std::string& pointer, const std::vector<const char*>& required,
                       const std::vector<const char*>& optional)
{
    if (!object.is_object()) json_text_problem(pointer, std::string("must be an object, not ") + json_text_type_name(object));
    std::string allowed;
    // The allowed names are listed required first, then optional, joined by ", ", for the message
    // about an unknown field.
    for (const auto* list : {&required, &optional})
        for (const char* n : *list) allowed += std::string(allowed.empty() ? "" : ", ") + n;
    for (const auto& [k, v] : object.items()) {
        bool known = false;
        for (const auto* list : {&required, &optional})
            for (const char* n : *list) known = known || k == n;
        // An unknown field is reported at its own pointer, so the message gives its line and
        // field. Unknown fields are checked before missing ones, so an unknown field is reported
        // first.
        if (!known) json_text_problem(pointer + "/" + k, "unknown field (the fields here are " + allowed + ")");
    }
    for (const char* n : required)
        if (!object.contains(n)) json_text_problem(pointer, std::string("the field \"") + n + "\" is missing");
}

long long json_text_integer(const JsonText& v, const std::string& pointer, long long low, long long high, const char* what)
{
    const std::string range = std::string(what) + " from " + std::to_string(low) + " to " + std::to_string(high);
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) json_text_problem(pointer, "must be " + range);
        return static_cast<long long>(v.get<std::uint64_t>());
    }
    if (v.is_number_integer()) {
        // A negative whole number arrives here as a signed integer and is checked against both
        // bounds. 12 against 0 to 10, with what "a count", gives "must be a count from 0 to 10".
        const long long n = v.get<std::int64_t>();
        if (n < low || n > high) json_text_problem(pointer, "must be " + range);
        return n;
    }
    // A number written with a fraction or exponent is refused here, 2.0 as well as 2.5, and is
    // named "a number with a fraction".
    json_text_problem(pointer, "must be " + range + ", not " +
                                   (v.is_number_float() ? "a number with a fraction" : json_text_type_name(v)));
}

double json_text_real(const JsonDocument& doc, const JsonText& v, const std::string& pointer, const char* what)
{
    // The written text is read again with from_chars, so "0.1" gives the double nearest 0.1 rather
    // than the float widened. If the text can't be read, from_chars leaves the float's value in d.
    if (v.is_number_float()) {
        const auto it = doc.places.find(pointer);
        double d = v.get<double>();
        if (it != doc.places.end() && !it->second.number.empty()) {
            const std::string& text = it->second.number;
            std::from_chars(text.data(), text.data() + text.size(), d);
        }
        return d;
    }
    if (v.is_number_unsigned()) return static_cast<double>(v.get<std::uint64_t>());
    if (v.is_number_integer()) return static_cast<double>(v.get<std::int64_t>());
    json_text_problem(pointer, std::string(what) + " must be a number, not " + json_text_type_name(v));
}

float json_text_number(const JsonText& v, const std::string& pointer, const char* what)
{
    // A number with a fraction is returned as the float stored at parse time. A whole number is
    // converted, so one beyond the float's precision is rounded.
    if (v.is_number_float()) return v.get<float>();
    if (v.is_number_unsigned()) return static_cast<float>(v.get<std::uint64_t>());
    if (v.is_number_integer()) return static_cast<float>(v.get<std::int64_t>());
    json_text_problem(pointer, std::string(what) + " must be a number, not " + json_text_type_name(v));
}
