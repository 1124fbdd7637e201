// json_text.h -- what the tools' JSON texts (an animation's, a running order's) share: numbers
// read and written as the 32-bit floats of the files, a parse that keeps the line and the field of
// every value, and problems that name them. For the readers and writers of those texts only.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Numbers with a fraction are read and written as single-precision floats, the values of the
// files: the shortest text that reads back as the same float, and no rounding through a double.
using JsonText = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// A finite float as its shortest JSON text that reads back as the same float ("120.0", "-0.0",
// "0.1").
std::string json_text_float(float value);

// Where a value stands: its line, and its field as people read it ("objects[2].keys[5]").
struct JsonPlace {
    int         line = 0;
    std::string field;
    std::string number;   // a number with a fraction: its text as written, for json_text_real
};

// A parsed text and the place of every value, by its JSON pointer ("/objects/2/keys/5").
struct JsonDocument {
    JsonText                         root;
    std::map<std::string, JsonPlace> places;
};

// A problem with a value of a document, thrown by the readers' checks to the one place that turns
// it into a message (json_text_read).
struct JsonProblem {
    std::string pointer;
    std::string what;
};

[[noreturn]] void json_text_problem(const std::string& pointer, const std::string& what);

// Parses text, comments allowed, into *doc and hands its root to read, which throws a JsonProblem
// at the first problem it finds. A field given twice is refused, where a plain parse would let the
// last one win silently. 1, or 0 with one message naming shown and the place in *error:
// "SHOWN:LINE:COLUMN: what" for a syntax error, "SHOWN:LINE: FIELD: what" for a problem (the field
// and line of its value).
int json_text_read(const std::string& text, const std::string& shown, JsonDocument* doc,
                   const std::function<void(const JsonText& root)>& read, std::string* error);

// The kind of value, as messages name it: "an object", "a list", "a string", ...
const char* json_text_type_name(const JsonText& v);

// The members of an object: each of the names allowed, the required ones present.
void json_text_members(const JsonText& object, const std::string& pointer, const std::vector<const char*>& required,
                       const std::vector<const char*>& optional);

// A whole number from low to high; what names it in the message ("a count").
long long json_text_integer(const JsonText& v, const std::string& pointer, long long low, long long high, const char* what);

// Any JSON number as a float (whole numbers converted, numbers with a fraction as read); what
// names the value in the message ("the time").
float json_text_number(const JsonText& v, const std::string& pointer, const char* what);
// Any JSON number of doc at pointer as the double nearest its text, not through a float: for
// values computed on before anything is stored (a figure text's keys and points).
double json_text_real(const JsonDocument& doc, const JsonText& v, const std::string& pointer, const char* what);
