// figure_text.cpp -- reading a figure text: figures, objects, keys and the drawing order, with the
// place of every problem.
#include "figure_text.h"

#include <cmath>
#include <map>

#include "anim/animation.h"
#include "json_text.h"
#include "package/pack.h"
#include "show/running_order.h"

namespace {

// A number as messages show it ("2", "0.25").
std::string seconds_text(double v) { return running_order_number(static_cast<float>(v)); }

// Pairs a curve's written spelling with its value. The table's order is the order the error
// message lists them in.
struct CurveName {
    const char* name;
    RigCurve    curve;
};
constexpr CurveName curve_names[] = {
    {"hold", RigCurve::hold},           {"linear", RigCurve::linear},           {"ease-in", RigCurve::ease_in},
    {"ease-out", RigCurve::ease_out},   {"ease-in-out", RigCurve::ease_in_out}, {"smooth", RigCurve::smooth},
};

// What reading one text keeps besides the record.
struct Reader {
    // The parsed document, whose places give the line and field of each pointer for messages.
    const JsonDocument* doc;
    FigureText*         out;
    double              bpm = 0;   // 0: no tempo, keys give "t" alone
    // Stays at the degrees conversion unless "turns" is "256ths", which sets it to 1.0.
    double              turn_scale = rig_units_from_degrees(1.0);   // the show's units of one written turn
};

// Gives 0 when the pointer has no recorded place.
int line_of(const Reader& r, const std::string& pointer)
{
    const auto it = r.doc->places.find(pointer);
    return it == r.doc->places.end() ? 0 : it->second.line;
}

std::string field_of(const Reader& r, const std::string& pointer)
{
    const auto it = r.doc->places.find(pointer);
    return it == r.doc->places.end() ? "" : it->second.field;
}

// The code relies on json_text_problem not returning, as curve_value also does by ending without a
// return; otherwise get_ref would be reached with a value that is not a string.
const std::string& string_value(const JsonText& v, const std::string& pointer, const char* what)
{
    if (!v.is_string()) json_text_problem(pointer, std::string("must be ") + what + ", not " + json_text_type_name(v));
    return v.get_ref<const std::string&>();
}

// A name of a figure, an object or a piece: the drawing order joins them with a dot.
std::string name_value(const JsonText& v, const std::string& pointer)
{
    // The dot is refused because read_draw joins figure and piece names with one, so a dotted name
    // could be confused with "figure.piece".
    const std::string& name = string_value(v, pointer, "a name in quotes");
    if (name.empty() || name.find('.') != std::string::npos)
        json_text_problem(pointer, "a name must be some characters without a dot (\"arm_a\")");
    return name;
}

// The document being read, whose numbers finite_number takes as written (json_text_real).
thread_local const JsonDocument* reading = nullptr;

// Reads through the document set in reading, so the number is taken as written. It then refuses
// infinities and NaN.
double finite_number(const JsonText& v, const std::string& pointer, const char* what)
{
    const double n = json_text_real(*reading, v, pointer, what);
    if (!std::isfinite(n)) json_text_problem(pointer, std::string(what) + " must be a finite number");
    return n;
}

RigPoint point_numbers(const JsonText& v, const std::string& pointer)
{
    // The value must be an array of exactly two numbers before either one is read.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        json_text_problem(pointer, "a point is [x, y] in the picture's pixels, from its top-left corner");
    return {finite_number(v[0], pointer + "/0", "x"), finite_number(v[1], pointer + "/1", "y")};
}

// A point given as [x, y] or by a name of `points` (whose piece `whose` names).
RigPoint point_value(const JsonText& v, const std::string& pointer, const std::map<std::string, RigPoint>& points,
                     const std::string& whose)
{
    // A string names one of the given points; anything else must be written out as [x, y].
    if (!v.is_string()) return point_numbers(v, pointer);
    const auto it = points.find(v.get_ref<const std::string&>());
    if (it == points.end()) {
        std::string known;
        // The names come in std::map order, so the message lists them sorted.
        for (const auto& [name, p] : points) known += (known.empty() ? "" : ", ") + name;
        json_text_problem(pointer, "\"" + v.get_ref<const std::string&>() + "\" is no point of " + whose +
                                       (known.empty() ? " (it names none: give [x, y], or name points in its \"points\")"
                                                      : " (its points are " + known + ")"));
    }
    return it->second;
}

// The bare name is checked for length 1 to ani_name_size. Only then is the entry it stands for,
// folder/name.pcx, checked by the package naming rules; a folder "kid" and name "arm" give
// "kid/arm.pcx".
std::string picture_value(const Reader& r, const JsonText& v, const std::string& pointer)
{
    const std::string& name = string_value(v, pointer, "the name of a picture of the folder");
    const std::string entry = r.out->folder + "/" + name + ".pcx";
    std::string problem = name.size() > std::size_t(ani_name_size) || name.empty()
                              ? "a picture's name has 1 to " + std::to_string(ani_name_size) + " characters"
                              : pack_name_problem(entry);
    if (!problem.empty()) json_text_problem(pointer, "\"" + pack_printable_name(name) + "\": " + problem);
    return name;
}

RigCurve curve_value(const JsonText& v, const std::string& pointer)
{
    // Only exact spellings match; any other string or type falls through to the message.
    if (v.is_string())
        for (const CurveName& c : curve_names)
            if (v.get_ref<const std::string&>() == c.name) return c.curve;
    std::string names;
    for (const CurveName& c : curve_names) names += (names.empty() ? "\"" : ", \"") + std::string(c.name) + "\"";
    json_text_problem(pointer, "a curve is one of " + names);
}

// Exactly one of "t" and "beat" must be given. A beat converts as beat × 60 / bpm, so beat 4 at
// 120 bpm is 2 s. A negative time is reported at the field that gave it.
double key_time(const Reader& r, const JsonText& key, const std::string& pointer)
{
    const bool t = key.contains("t"), beat = key.contains("beat");
    if (t == beat) json_text_problem(pointer, "a key gives its time as \"t\" (seconds) or \"beat\", one of them");
    double time;
    if (t) {
        time = finite_number(key["t"], pointer + "/t", "the time");
    } else {
        if (r.bpm == 0) json_text_problem(pointer + "/beat", "beats need the tempo: give \"bpm\" at the top of the text");
        time = finite_number(key["beat"], pointer + "/beat", "the beat") * 60.0 / r.bpm;
    }
    if (time < 0) json_text_problem(pointer + (t ? "/t" : "/beat"), "a key's time is 0 (the scene's start) or later");
    return time;
}

// A key's value: a number, or [number, "curve"] for a curve of its own rather than the key's.
RigKey keyed_value(const JsonText& v, const std::string& pointer, double time, RigCurve curve, double scale)
{
    // The array form replaces the key's curve for this one value only.
    if (v.is_array()) {
        if (v.size() != 2) json_text_problem(pointer, "a value is a number, or [number, \"curve\"] with a curve of its own");
        return {time, finite_number(v[0], pointer + "/0", "the value") * scale, curve_value(v[1], pointer + "/1")};
    }
    if (!v.is_number()) json_text_problem(pointer, std::string("must be a number, or [number, \"curve\"], not ") + json_text_type_name(v));
    return {time, finite_number(v, pointer, "the value") * scale, curve};
}

// Reads the keys of one figure or object into its tracks. Every key's time goes into key_times,
// but a track gets a key only when the key names that track.
void read_keys(Reader& r, const JsonText& keys, const std::string& pointer, FigureModel* m)
{
    if (!keys.is_array() || keys.empty())
        json_text_problem(pointer, "must be a list of keys, at least one, such as [{\"t\": 0, \"x\": 400, \"y\": 300}]");
    // One angle track per piece, sized before any key is read, so the index found for a piece name
    // is always valid.
    m->angles.assign(m->pieces.size(), {});
    std::vector<const char*> optional{"t", "beat", "x", "y", "turn", "hidden", "curve"};
    // Objects have a single piece and no joints, so only figures may give "angles".
    if (!m->object) optional.push_back("angles");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const JsonText& key = keys[i];
        const std::string at = pointer + "/" + std::to_string(i);
        json_text_members(key, at, {}, optional);
        const double time = key_time(r, key, at);
        // Times must strictly rise. An equal time is refused as well, so no two keys share a
        // moment.
        if (!m->key_times.empty() && time <= m->key_times.back())
            json_text_problem(at, "keys must ascend in time: " + seconds_text(time) + " s follows " +
                                      seconds_text(m->key_times.back()) + " s");
        m->key_times.push_back(time);
        // The curve applies to every value of this key that does not name its own curve. It is
        // linear when the key gives none.
        const RigCurve curve = key.contains("curve") ? curve_value(key["curve"], at + "/curve") : RigCurve::linear;
        bool sets = false;
        const auto value = [&](const char* name, std::vector<RigKey>* track, double scale) {
            if (!key.contains(name)) return;
            track->push_back(keyed_value(key[name], at + "/" + name, time, curve, scale));
            sets = true;
        };
        value("x", &m->x, 1.0);
        value("y", &m->y, 1.0);
        value("turn", &m->turn, r.turn_scale);
        if (key.contains("hidden")) {
            if (!key["hidden"].is_boolean()) json_text_problem(at + "/hidden", "must be true or false");
            // Hidden keys always hold their value until the next one, whatever curve the key
            // gives.
            m->hidden.push_back({time, key["hidden"].get<bool>() ? 1.0 : 0.0, RigCurve::hold});
            sets = true;
        }
        if (key.contains("angles")) {
            const JsonText& angles = key["angles"];
            if (!angles.is_object() || angles.empty())
                json_text_problem(at + "/angles", "must be the turns of pieces about their joints, such as {\"forearm\": -30}");
            for (const auto& [name, v] : angles.items()) {
                int piece = -1;
                for (std::size_t k = 0; k < m->pieces.size(); ++k)
                    if (m->pieces[k].name == name) piece = static_cast<int>(k);
                if (piece < 0) json_text_problem(at + "/angles/" + name, "no piece of " + m->name + " is named so");
                // Piece 0 is the root, so its turn is taken only from the key's "turn".
                if (piece == 0)
                    json_text_problem(at + "/angles/" + name, "the root piece turns with the key's \"turn\"");
                m->angles[piece].push_back(keyed_value(v, at + "/angles/" + name, time, curve, r.turn_scale));
            }
            sets = true;
        }
        // Each key must set at least one track; a key giving only a time is refused.
        if (!sets) json_text_problem(at, std::string("a key sets nothing: give x, y, turn, ") + (m->object ? "" : "angles, ") + "or hidden");
    }
    // Both x and y need a key somewhere, because the figure's position comes from those tracks.
    if (m->x.empty() || m->y.empty())
        json_text_problem(pointer, std::string("no key sets ") + (m->x.empty() ? "x" : "y") + ": place " + m->name +
                                       " with a key's x and y");
}

void read_piece(Reader& r, const JsonText& v, const std::string& pointer, FigureModel* m,
                std::vector<std::map<std::string, RigPoint>>* points)
{
    // Pieces are read in list order, so the first one read is the root.
    const bool root = m->pieces.empty();
    json_text_members(v, pointer, {"name"}, {"picture", "pivot", "points", "parent", "at"});
    FigurePiece p;
    p.name = name_value(v["name"], pointer + "/name");
    for (const FigurePiece& other : m->pieces)
        if (other.name == p.name) json_text_problem(pointer + "/name", "\"" + p.name + "\" names another piece too");
    // Without "picture" the piece's name is used as its picture's name, and problems are placed at
    // the field that gave it.
    p.picture = picture_value(r, v.contains("picture") ? v["picture"] : v["name"],
                              pointer + (v.contains("picture") ? "/picture" : "/name"));
    // The field and line are kept for figure_rigs, which reports missing pictures after reading is
    // over.
    p.field = field_of(r, pointer);
    p.line = line_of(r, pointer);
    std::map<std::string, RigPoint> own;
    if (v.contains("points")) {
        if (!v["points"].is_object())
            json_text_problem(pointer + "/points", "must name points of the picture, such as {\"elbow\": [4, 30]}");
        // Each piece's named points are kept apart, and only it and its children may name them.
        for (const auto& [name, at] : v["points"].items()) own[name] = point_numbers(at, pointer + "/points/" + name);
    }
    p.pivot_centre = !v.contains("pivot");
    if (!p.pivot_centre) p.pivot = point_value(v["pivot"], pointer + "/pivot", own, "this piece");
    if (root) {
        for (const char* joint : {"parent", "at"})
            if (v.contains(joint))
                json_text_problem(pointer + "/" + joint, "the first piece is the root, which joins no parent");
    } else {
        if (!v.contains("parent") || !v.contains("at"))
            json_text_problem(pointer, "every piece but the first joins a parent: give \"parent\" and \"at\"");
        // Only pieces already read are searched, so a parent must come earlier in the list. That
        // keeps every parent index below its child's.
        const std::string& parent = string_value(v["parent"], pointer + "/parent", "the name of an earlier piece");
        for (std::size_t k = 0; k < m->pieces.size(); ++k)
            if (m->pieces[k].name == parent) p.parent = static_cast<int>(k);
        if (p.parent < 0) json_text_problem(pointer + "/parent", "\"" + parent + "\" is no earlier piece of " + m->name);
        // The anchor is a point on the parent's picture, so names resolve against the parent's
        // points. Those points are found at the parent's index in points.
        p.anchor = point_value(v["at"], pointer + "/at", (*points)[p.parent], "the piece " + parent);
    }
    // pieces and points grow together, so points[k] stays the map of piece k.
    m->pieces.push_back(p);
    points->push_back(std::move(own));
}

// Figures and objects share one list and one namespace, so a name may not repeat across them.
void check_unique(const Reader& r, const std::string& name, const std::string& pointer)
{
    for (const FigureModel& m : r.out->figures)
        if (m.name == name) json_text_problem(pointer, "\"" + name + "\" names another figure or object too");
}

void read_figure(Reader& r, const JsonText& v, const std::string& pointer)
{
    json_text_members(v, pointer, {"name", "pieces", "keys"}, {});
    FigureModel m;
    m.name = name_value(v["name"], pointer + "/name");
    check_unique(r, m.name, pointer + "/name");
    m.field = field_of(r, pointer);
    const JsonText& pieces = v["pieces"];
    if (!pieces.is_array() || pieces.empty())
        json_text_problem(pointer + "/pieces", "must be a list of pieces, the root first");
    std::vector<std::map<std::string, RigPoint>> points;
    for (std::size_t k = 0; k < pieces.size(); ++k)
        read_piece(r, pieces[k], pointer + "/pieces/" + std::to_string(k), &m, &points);
    read_keys(r, v["keys"], pointer + "/keys", &m);
    r.out->figures.push_back(std::move(m));
}

// An object is stored as a one-piece figure with object set. Its pivot is numbers only, as it has
// no named points, and it has no parent.
void read_object(Reader& r, const JsonText& v, const std::string& pointer)
{
    json_text_members(v, pointer, {"name", "keys"}, {"picture", "pivot"});
    FigureModel m;
    m.object = true;
    m.name = name_value(v["name"], pointer + "/name");
    check_unique(r, m.name, pointer + "/name");
    m.field = field_of(r, pointer);
    FigurePiece p;
    p.name = m.name;
    p.picture = picture_value(r, v.contains("picture") ? v["picture"] : v["name"],
                              pointer + (v.contains("picture") ? "/picture" : "/name"));
    p.field = m.field;
    p.line = line_of(r, pointer);
    p.pivot_centre = !v.contains("pivot");
    if (!p.pivot_centre) p.pivot = point_numbers(v["pivot"], pointer + "/pivot");
    m.pieces.push_back(p);
    read_keys(r, v["keys"], pointer + "/keys", &m);
    r.out->figures.push_back(std::move(m));
}

// The name the drawing order gives a piece: "figure.piece", or an object's own name.
std::string drawn_name(const FigureModel& m, int piece)
{
    // Objects are drawn by their own name; figure pieces use "figure.piece".
    return m.object ? m.name : m.name + "." + m.pieces[piece].name;
}

// Resolves each name to its figure and piece, refuses a second mention, then requires every piece
// to be listed.
void read_draw(Reader& r, const JsonText& v)
{
    FigureText& out = *r.out;
    if (!v.is_array())
        json_text_problem("/draw", "must list every piece once, the first drawn first: [\"kid.arm_b\", \"kid.body\", \"ball\"]");
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::string at = "/draw/" + std::to_string(i);
        const std::string& name = string_value(v[i], at, "\"figure.piece\" or an object's name");
        FigureDrawn found{-1, -1};
        for (std::size_t f = 0; f < out.figures.size(); ++f)
            for (std::size_t k = 0; k < out.figures[f].pieces.size(); ++k)
                if (drawn_name(out.figures[f], int(k)) == name) found = {int(f), int(k)};
        if (found.figure < 0) json_text_problem(at, "\"" + name + "\" is no piece: name one as \"figure.piece\", or an object");
        for (const FigureDrawn& d : out.draw)
            if (d.figure == found.figure && d.piece == found.piece) json_text_problem(at, "\"" + name + "\" is drawn twice");
        out.draw.push_back(found);
    }
    for (std::size_t f = 0; f < out.figures.size(); ++f)
        for (std::size_t k = 0; k < out.figures[f].pieces.size(); ++k) {
            bool listed = false;
            for (const FigureDrawn& d : out.draw) listed = listed || (d.figure == int(f) && d.piece == int(k));
            if (!listed)
                json_text_problem("/draw", "\"" + drawn_name(out.figures[f], int(k)) + "\" is missing: list every piece once");
        }
}

// The order of reading matters here: "turns" and "bpm" must be known before any key is read,
// because key_time and the turn values use them.
void read_root(Reader& r, const JsonText& root)
{
    FigureText& out = *r.out;
    json_text_members(root, "", {"format", "folder"}, {"fps", "bpm", "turns", "figures", "objects", "draw"});
    // Any version other than figure_text_format is refused with the version this reader takes.
    if (json_text_integer(root["format"], "/format", 0, 1 << 30, "the version") != figure_text_format)
        json_text_problem("/format", "this is version " + std::to_string(figure_text_format) + " of the figure text");
    out.folder = string_value(root["folder"], "/folder", "the folder of the pictures");
    // The folder must be shorter than ani_folder_size, which leaves room for its zero byte.
    if (out.folder.empty() || out.folder.size() >= std::size_t(ani_folder_size) || out.folder.find('/') != std::string::npos)
        json_text_problem("/folder", "a folder's name has 1 to " + std::to_string(ani_folder_size - 1) + " characters and no \"/\"");
    if (root.contains("fps")) {
        out.fps = finite_number(root["fps"], "/fps", "stored frames a second");
        if (!(out.fps > 0 && out.fps <= figure_text_max_fps))
            json_text_problem("/fps", "stored frames a second, above 0 and at most " +
                                          seconds_text(figure_text_max_fps));
    }
    if (root.contains("turns")) {
        const std::string& unit = string_value(root["turns"], "/turns", "\"degrees\" or \"256ths\"");
        if (unit == "256ths")
            r.turn_scale = 1.0;
        else if (unit != "degrees")
            json_text_problem("/turns", "turns are in \"degrees\" (360 to a full turn) or \"256ths\" (256 to a full turn, as the show stores them)");
    }
    if (root.contains("bpm")) {
        r.bpm = finite_number(root["bpm"], "/bpm", "bpm");
        if (!(r.bpm > 0)) json_text_problem("/bpm", "beats a minute, above 0");
    }
    // Figures are read before objects, so in the default drawing order figures come first and are
    // drawn first.
    for (const char* list : {"figures", "objects"}) {
        if (!root.contains(list)) continue;
        const JsonText& v = root[list];
        if (!v.is_array()) json_text_problem(std::string("/") + list, "must be a list");
        for (std::size_t i = 0; i < v.size(); ++i) {
            const std::string at = std::string("/") + list + "/" + std::to_string(i);
            // The two list names differ in their first letter, which picks the reader.
            if (list[0] == 'f')
                read_figure(r, v[i], at);
            else
                read_object(r, v[i], at);
        }
    }
    if (out.figures.empty()) json_text_problem("", "the text has no figures and no objects: give \"figures\" or \"objects\"");
    if (root.contains("draw")) {
        read_draw(r, root["draw"]);
    } else {
        for (std::size_t f = 0; f < out.figures.size(); ++f)
            for (std::size_t k = 0; k < out.figures[f].pieces.size(); ++k) out.draw.push_back({int(f), int(k)});
    }
}

}  // namespace

// The result is built apart from out and moved in only on success, so *out is unchanged when
// reading fails. reading is set before parsing because finite_number reads through it.
int figure_text_read(const std::string& text, const std::string& shown, FigureText* out, std::string* error)
{
    FigureText result;
    JsonDocument doc;
    Reader r{&doc, &result};
    reading = &doc;
    if (!json_text_read(text, shown, &doc, [&](const JsonText& root) { read_root(r, root); }, error)) return 0;
    *out = std::move(result);
    return 1;
}

std::string figure_text_stem(const std::string& file_name)
{
    const std::string ext = figure_text_ext;
    // A name that is only the extension, or that does not end with it, gives an empty stem.
    if (file_name.size() <= ext.size() || !file_name.ends_with(ext)) return "";
    return file_name.substr(0, file_name.size() - ext.size());
}
