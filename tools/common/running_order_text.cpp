// running_order_text.cpp -- show.json: the running order's text, written one row a line and read
// back with the place of every value.
#include "running_order_text.h"

#include "json_text.h"
#include "package/pack.h"

namespace {

// Quotes and escapes the name through JsonText, so a name holding a quote, backslash or control
// character still reads back as the same string.
std::string name_text(const std::string& name) { return JsonText(name).dump(); }

// Writes one fade window as a one-line object. w.animation must index order.animations, because
// the name is looked up without a check.
std::string fade_text(const RunningOrder& order, const FadeWindow& w)
{
    return "{\"animation\": " + name_text(order.animations[w.animation]) + ", \"from\": " + json_text_float(w.from) +
           ", \"to\": " + json_text_float(w.to) + ", \"in\": " + (w.fade_in ? "true" : "false") + "}";
}

// The index of an animation the rows name, for a fade window or the dark animation.
std::int32_t named_animation(const RunningOrder& order, const JsonText& v, const std::string& pointer)
{
    // Resolves only names that some row already added to order.animations. Because read_document
    // reads the rows first, a fade window or the dark animation can name only an animation a row
    // plays, and the index it gets is that row's index.
    if (!v.is_string())
        json_text_problem(pointer, std::string("must be the name of an animation of the rows, such as \"scene.ani\", not ") +
                                       json_text_type_name(v));
    const std::string& name = v.get_ref<const std::string&>();
    const int index = running_order_animation(order, name);
    if (index < 0) json_text_problem(pointer, "\"" + pack_printable_name(name) + "\" is played by no row; name an animation of the rows");
    return index;
}

void read_rows(const JsonText& rows, RunningOrder* out)
{
    if (!rows.is_array()) json_text_problem("/rows", std::string("must be a list of rows, not ") + json_text_type_name(rows));
    // The count is checked before any row is read. The limit covers every element of the list, so
    // the closing row uses up one of the running_order_max_rows places.
    if (rows.size() > std::size_t(running_order_max_rows))
        json_text_problem("/rows", std::to_string(rows.size()) + " rows; a running order holds at most " +
                                       std::to_string(running_order_max_rows) + ", the closing row included");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const JsonText& row = rows[i];
        const std::string at = "/rows/" + std::to_string(i);
        // Each row must be a list of exactly three elements. An object, or a list of two or four
        // elements, is refused before any element is read.
        if (!row.is_array() || row.size() != 3)
            json_text_problem(at, "a row is [time, \"entry.ani\", frame], or [time, null, 0] to close the show");
        // The animation starts as running_order_none, and a row whose second element is null keeps
        // that value. The frame is read as a number even in a closing row.
        ScheduleEntry r{json_text_number(row[0], at + "/0", "the time"), running_order_none,
                        json_text_number(row[2], at + "/2", "the frame")};
        if (row[1].is_string()) {
            const std::string& name = row[1].get_ref<const std::string&>();
            // The first row that names an animation appends the name, so indices follow the order
            // of first use. For example, rows naming a, b, a give animations [a, b] and row
            // indices 0, 1, 0.
            r.animation = running_order_animation(*out, name);
            if (r.animation < 0) {
                // The limit is checked only when a new name would be appended, so a name already
                // in the list is always accepted.
                if (out->animations.size() == std::size_t(running_order_max_animations))
                    json_text_problem(at + "/1", "a running order plays at most " +
                                                     std::to_string(running_order_max_animations) + " animations");
                r.animation = static_cast<std::int32_t>(out->animations.size());
                out->animations.push_back(name);
            }
        } else if (!row[1].is_null()) {
            json_text_problem(at + "/1", std::string("must be an animation's entry name, or null in the closing row, not ") +
                                             json_text_type_name(row[1]));
        }
        out->rows.push_back(r);
    }
}

void read_document(const JsonText& doc, RunningOrder* out)
{
    // The required members are format, rows and end; fades and dark may be left out.
    json_text_members(doc, "", {"format", "rows", "end"}, {"fades", "dark"});
    const JsonText& format = doc["format"];
    // The format must be an integer. A value such as 1.0 is refused even though it equals
    // running_order_text_format, because it is not stored as an integer.
    if (!format.is_number_integer() || format.get<std::int64_t>() != running_order_text_format)
        json_text_problem("/format", "is " + format.dump() + "; this program reads format " +
                                         std::to_string(running_order_text_format));
    // The rows must be read before the fades and dark. They fill out->animations, and
    // named_animation looks names up there.
    read_rows(doc["rows"], out);
    out->end = json_text_number(doc["end"], "/end", "the end");
    if (doc.contains("fades")) {
        const JsonText& fades = doc["fades"];
        if (!fades.is_array())
            json_text_problem("/fades", std::string("must be a list of fade windows, not ") + json_text_type_name(fades));
        if (fades.size() > std::size_t(running_order_max_fades))
            json_text_problem("/fades", std::to_string(fades.size()) + " fade windows; a running order holds at most " +
                                            std::to_string(running_order_max_fades));
        for (std::size_t k = 0; k < fades.size(); ++k) {
            const JsonText& w = fades[k];
            const std::string at = "/fades/" + std::to_string(k);
            json_text_members(w, at, {"animation", "from", "to", "in"}, {});
            if (!w["in"].is_boolean())
                json_text_problem(at + "/in", std::string("must be true (a fade in) or false (a fade out), not ") +
                                                  json_text_type_name(w["in"]));
            out->fades.push_back({named_animation(*out, w["animation"], at + "/animation"),
                                  json_text_number(w["from"], at + "/from", "from"),
                                  json_text_number(w["to"], at + "/to", "to"), w["in"].get<bool>()});
        }
    }
    // When dark is absent or null, out->dark keeps the value RunningOrder{} gave it.
    if (doc.contains("dark") && !doc["dark"].is_null()) out->dark = named_animation(*out, doc["dark"], "/dark");
}

}  // namespace

// Writes the members in the order format, rows, end, fades, then dark. This is the same layout
// read_document accepts, so reading the text back gives the same record.
std::string running_order_text_write(const RunningOrder& order)
{
    std::string t = "{\n";
    t += "  \"format\": " + std::to_string(running_order_text_format) + ",\n";
    t += "  \"rows\": [";
    for (std::size_t i = 0; i < order.rows.size(); ++i) {
        const ScheduleEntry& r = order.rows[i];
        // A comma goes before every row except the first, so the text stays valid JSON with no
        // trailing comma.
        t += i == 0 ? "\n    [" : ",\n    [";
        // A closing row is always written as "null, 0", whatever r.frame holds.
        if (r.animation == running_order_none)
            t += json_text_float(r.time) + ", null, 0]";
        else
            t += json_text_float(r.time) + ", " + name_text(order.animations[r.animation]) + ", " + json_text_float(r.frame) + "]";
    }
    // With no rows the member becomes "rows": [] on one line. Otherwise the closing bracket goes
    // on its own line.
    t += order.rows.empty() ? "],\n" : "\n  ],\n";
    t += "  \"end\": " + json_text_float(order.end) + ",\n";
    t += "  \"fades\": [";
    // The fades member is written even when empty. Dark, by contrast, is written only when set.
    for (std::size_t k = 0; k < order.fades.size(); ++k) t += (k == 0 ? "\n    " : ",\n    ") + fade_text(order, order.fades[k]);
    t += order.fades.empty() ? "]" : "\n  ]";
    if (order.dark != running_order_none) t += ",\n  \"dark\": " + name_text(order.animations[order.dark]);
    t += "\n}\n";
    return t;
}

// The record is reset first, so every failure return leaves *out empty.
int running_order_text_read(const std::string& text, const std::string& shown, RunningOrder* out, std::string* error,
                            std::map<std::string, int>* lines)
{
    *out = RunningOrder{};
    if (lines) lines->clear();
    JsonDocument doc;
    // read_document may have filled part of the record before a problem stopped it. Resetting the
    // record here drops that half-read state.
    if (!json_text_read(text, shown, &doc, [out](const JsonText& root) { read_document(root, out); }, error)) {
        *out = RunningOrder{};
        return 0;
    }
    std::map<std::string, int> field_lines;
    // Line places are re-keyed from JSON pointer to field name, for example "rows[3]". If two
    // pointers give the same field, the one later in doc.places wins.
    for (const auto& [pointer, place] : doc.places) field_lines[place.field] = place.line;
    const std::vector<RunningOrderFinding> problems = running_order_problems(*out);
    if (!problems.empty()) {
        const auto it = field_lines.find(problems.front().field);
        *error = shown + ":" + std::to_string(it != field_lines.end() ? it->second : 1) + ": " +
                 running_order_finding_line(problems.front());
        *out = RunningOrder{};
        return 0;
    }
    // The lines map is handed over only on success; on failure it stays cleared.
    if (lines) *lines = std::move(field_lines);
    return 1;
}
