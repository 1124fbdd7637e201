// figure_export.cpp -- writing a generated scene as a figure text that compiles back to its .ani.
#include "rigging/figure_export.h"

#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "anim/animation.h"
#include "figure_compile.h"
#include "figure_text.h"

namespace {

// Equal to the bit, so that 0 and -0 (which the .ani stores differently) stay apart.
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The shortest text that reads back as the same double.
std::string number(double v) { return nlohmann::json(v).dump(); }

// One value over the stored frames and the frames that carry its keys.
struct Track {
    std::vector<double> values;   // per stored frame; turns in the show's units, as the text gives them
    std::vector<bool>   keyed;    // per stored frame
};

// The straight line between frames a and b gives every frame between them exactly.
bool line_holds(const std::vector<double>& times, const std::vector<double>& v, int a, int b)
{
    bool flat = true;   // two equal keys hold their value between them, to the bit
    for (int i = a + 1; flat && i <= b; ++i) flat = same(v[i], v[a]);
    if (flat) return true;
    if (b - a > 64) return false;   // a long bend: more keys cost less than checking every line
    const std::vector<RigKey> keys{{times[a], v[a], RigCurve::linear}, {times[b], v[b], RigCurve::linear}};
    for (int i = a + 1; i < b; ++i)
        if (!same(rig_track_value(keys, times[i]), v[i])) return false;
    return true;
}

// Keys at the frames where a line from the last key to the next frame fails; the first and the
// last frame always. A value that is 0 (not -0) throughout needs no key: left unkeyed it rests at 0.
void place_keys(const std::vector<double>& times, Track* t, bool rests_at_zero)
{
    const int n = static_cast<int>(t->values.size());
    t->keyed.assign(n, false);
    if (rests_at_zero) {
        bool zero = true;
        for (double v : t->values) zero = zero && same(v, 0.0);
        if (zero) return;
    }
    t->keyed[0] = true;
    int last = 0;
    for (int m = 1; m < n; ++m) {
        if (m + 1 < n && line_holds(times, t->values, last, m + 1)) continue;
        t->keyed[m] = true;
        last = m;
    }
}

// A switch (hidden): a key where it changes, and at the first frame when it starts on.
void place_switch_keys(Track* t)
{
    const int n = static_cast<int>(t->values.size());
    t->keyed.assign(n, false);
    bool changes = false;
    for (int j = 1; j < n; ++j) {
        t->keyed[j] = t->values[j] != t->values[j - 1];
        changes = changes || t->keyed[j];
    }
    // Before its first key a value is the first key's: a switch that changes is keyed from the start.
    t->keyed[0] = changes || t->values[0] != 0;
}

// A name not yet taken: base, else base_2, base_3, ...
std::string unique_name(const std::string& base, std::set<std::string>* taken)
{
    std::string name = base.empty() ? "piece" : base;
    for (char& c : name)
        if (c == '.') c = '_';
    for (int k = 2; taken->count(name); ++k) name = base + "_" + std::to_string(k);
    taken->insert(name);
    return name;
}

std::string point_text(Vec2 p) { return "[" + number(p.x) + ", " + number(p.y) + "]"; }

// One figure or free object as the text will hold it.
struct Out {
    std::string         name;
    bool                object = false;
    std::vector<int>    slots;             // the scene's objects it draws, root first
    std::vector<std::string> piece_names;
    Track               x, y, turn, hidden;
    std::vector<Track>  angles;            // per piece; [0] unused
};

std::string keys_text(const Out& o, const std::vector<double>& times)
{
    std::string s;
    const int n = static_cast<int>(times.size());
    bool first = true;
    for (int j = 0; j < n; ++j) {
        std::string key;
        const auto add = [&](const char* name, const Track& t) {
            if (t.keyed.empty() || !t.keyed[j]) return;
            key += std::string(", \"") + name + "\": " + number(t.values[j]);
        };
        add("x", o.x);
        add("y", o.y);
        add("turn", o.turn);
        std::string angles;
        for (std::size_t k = 1; k < o.angles.size(); ++k) {
            const Track& t = o.angles[k];
            if (t.keyed.empty() || !t.keyed[j]) continue;
            angles += (angles.empty() ? "" : ", ") + ("\"" + o.piece_names[k] + "\": ") + number(t.values[j]);
        }
        if (!angles.empty()) key += ", \"angles\": {" + angles + "}";
        if (!o.hidden.keyed.empty() && o.hidden.keyed[j]) key += o.hidden.values[j] != 0 ? ", \"hidden\": true" : ", \"hidden\": false";
        if (key.empty()) continue;
        s += std::string(first ? "" : ",\n") + "        {\"t\": " + number(times[j]) + key + "}";
        first = false;
    }
    return s;
}

}  // namespace

int scene_figure_text(const Scene& scene, const RunningOrder& order, std::string* text, std::string* error)
{
    const std::string entry = scene.name + ".ani";
    const int count = scene.frame_count;
    const double span = figure_span(order, entry);
    if (!(span > 0)) {
        *error = entry + ": no row of the running order plays it";
        return 0;
    }
    FigureText skeleton;
    skeleton.folder = scene.name;
    skeleton.fps = count / span;
    const FigureFrames frames = figure_frames(skeleton, order, entry);
    if (frames.count != count) {
        *error = entry + ": " + std::to_string(count) + " stored frames, where the running order gives " +
                 std::to_string(frames.count) + " at " + number(skeleton.fps) + " a second";
        return 0;
    }
    const std::vector<double>& times = frames.times;
    for (int j = 1; j < count; ++j)
        if (!(times[j] - times[j - 1] > 2 * figure_key_snap)) {
            *error = entry + ": stored frames " + std::to_string(j - 1) + " and " + std::to_string(j) +
                     " fall at one moment of scene time";
            return 0;
        }

    // Figures posed at every stored frame keep their joints; the pieces of any other are free.
    std::vector<int> owner(scene.objects.size() + 1, -1);
    std::vector<Out> outs;
    std::set<std::string> taken;
    for (std::size_t f = 0; f < scene.figures.size(); ++f) {
        const FigureInfo& info = scene.figures[f];
        bool posed = static_cast<int>(info.poses.size()) == count;
        for (const FigurePoseKey& p : info.poses) posed = posed && p.posed;
        bool one_switch = true;   // its pieces are hidden and shown together
        for (int slot : info.slots)
            one_switch = one_switch && scene.objects[slot - 1].hidden == scene.objects[info.slots[0] - 1].hidden;
        if (!posed || !one_switch) continue;
        Out o;
        o.name = unique_name(info.name, &taken);
        o.slots = info.slots;
        // Pieces by their pictures; pieces that share one (both arms) as PICTURE_a, PICTURE_b, ...
        std::set<std::string> pieces;
        std::map<std::string, int> shown, seen;
        for (int slot : info.slots) ++shown[scene.objects[slot - 1].name];
        for (int slot : info.slots) {
            const std::string& picture = scene.objects[slot - 1].name;
            const int k = seen[picture]++;
            const std::string base = shown[picture] > 1 && k < 26 ? picture + "_" + char('a' + k) : picture;
            o.piece_names.push_back(unique_name(base, &pieces));
        }
        o.angles.resize(info.slots.size());
        for (int j = 0; j < count; ++j) {
            const FigurePoseKey& p = info.poses[j];
            o.x.values.push_back(p.root.x);
            o.y.values.push_back(p.root.y);
            o.turn.values.push_back(p.angles[0]);
            for (std::size_t k = 1; k < info.slots.size(); ++k) o.angles[k].values.push_back(p.angles[k]);
            o.hidden.values.push_back(scene.objects[info.slots[0] - 1].hidden[j]);
        }
        for (int slot : info.slots) owner[slot] = static_cast<int>(outs.size());
        outs.push_back(std::move(o));
    }
    for (std::size_t k = 0; k < scene.objects.size(); ++k) {
        const int slot = static_cast<int>(k) + 1;
        if (owner[slot] >= 0) continue;
        const SceneObject& so = scene.objects[k];
        const Picture& pic = scene.pictures.at(so.name);
        const int side = animation_square_side(pic.img.w, pic.img.h);
        const double c = side / 2 + 0.5;   // where the show turns the square (rig.h)
        Out o;
        o.name = unique_name(so.name, &taken);
        o.object = true;
        o.slots = {slot};
        o.piece_names = {o.name};
        for (int j = 0; j < count; ++j) {
            o.x.values.push_back(static_cast<double>(so.x[j]) + c);
            o.y.values.push_back(static_cast<double>(so.y[j]) + c);
            o.turn.values.push_back(static_cast<double>(so.angle[j]));
            o.hidden.values.push_back(so.hidden[j]);
        }
        owner[slot] = static_cast<int>(outs.size());
        outs.push_back(std::move(o));
    }
    for (Out& o : outs) {
        place_keys(times, &o.x, false);
        place_keys(times, &o.y, false);
        place_keys(times, &o.turn, true);
        for (std::size_t k = 1; k < o.angles.size(); ++k) {
            place_keys(times, &o.angles[k], true);
        }
        place_switch_keys(&o.hidden);
    }

    std::string s = "{\n  \"format\": " + std::to_string(figure_text_format) + ",\n  \"folder\": \"" + scene.name +
                    "\",\n  \"fps\": " + number(skeleton.fps) +
                    ",\n  \"turns\": \"256ths\",\n";
    for (const bool objects : {false, true}) {
        std::string list;
        for (const Out& o : outs) {
            if (o.object != objects) continue;
            std::string item = "    {\n      \"name\": \"" + o.name + "\",\n";
            if (!o.object) {
                const FigureInfo* info = nullptr;
                for (const FigureInfo& fi : scene.figures)
                    if (fi.slots == o.slots) info = &fi;
                item += "      \"pieces\": [\n";
                for (std::size_t k = 0; k < o.slots.size(); ++k) {
                    const RigPiece& piece = info->rig[k];
                    const std::string& picture = scene.objects[o.slots[k] - 1].name;
                    item += "        {\"name\": \"" + o.piece_names[k] + "\"";
                    if (picture != o.piece_names[k]) item += ", \"picture\": \"" + picture + "\"";
                    if (piece.parent >= 0)
                        item += ", \"parent\": \"" + o.piece_names[piece.parent] + "\", \"at\": " + point_text(piece.anchor);
                    item += ", \"pivot\": " + point_text(piece.pivot) + "}" + (k + 1 < o.slots.size() ? ",\n" : "\n");
                }
                item += "      ],\n";
            } else {
                const std::string& picture = scene.objects[o.slots[0] - 1].name;
                const Picture& pic = scene.pictures.at(picture);
                const int side = animation_square_side(pic.img.w, pic.img.h);
                const double c = side / 2 + 0.5;
                if (picture != o.name) item += "      \"picture\": \"" + picture + "\",\n";
                item += "      \"pivot\": " +
                        point_text({c - (side - pic.img.w) / 2, c - (side - pic.img.h) / 2}) + ",\n";
            }
            item += "      \"keys\": [\n" + keys_text(o, times) + "\n      ]\n    }";
            list += (list.empty() ? "" : ",\n") + item;
        }
        if (!list.empty()) s += std::string("  \"") + (objects ? "objects" : "figures") + "\": [\n" + list + "\n  ],\n";
    }
    std::string draw;
    for (std::size_t k = 0; k < scene.objects.size(); ++k) {
        const Out& o = outs[owner[k + 1]];
        std::string name = o.name;
        if (!o.object)
            for (std::size_t i = 0; i < o.slots.size(); ++i)
                if (o.slots[i] == static_cast<int>(k) + 1) name += "." + o.piece_names[i];
        draw += (draw.empty() ? "\"" : ", \"") + name + "\"";
    }
    s += "  \"draw\": [" + draw + "]\n}\n";
    *text = std::move(s);
    return 1;
}
