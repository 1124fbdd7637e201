// test_figure.cpp -- figures with joints and keys: the curves, values keyed independently, the
// text's mistakes by line and field, stored frames through a running order, and every joint of the
// examples' compiled figures holding at every stored frame.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "figure_compile.h"
#include "figure_text.h"
#include "png_read.h"
#include "rig/rig.h"
#include "running_order_text.h"

namespace {

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

FigureText read_ok(const std::string& text)
{
    FigureText out;
    std::string error;
    EXPECT_EQ(figure_text_read(text, "t.fig.json", &out, &error), 1) << error;
    return out;
}

// Every picture is 10 x 20 pixels.
bool any_size(const std::string&, RigPicture* size)
{
    *size = {10, 20};
    return true;
}

// A text of one object "o" with the keys given.
std::string object_text(const std::string& keys, const std::string& top = "")
{
    return "{\"format\": 1, \"folder\": \"f\", " + top + "\"objects\": [{\"name\": \"o\", \"keys\": [" + keys + "]}]}";
}

double x_at(const FigureText& text, double t)
{
    std::vector<std::vector<RigPiece>> rigs;
    std::string error;
    EXPECT_EQ(figure_rigs(text, "t", any_size, &rigs, &error), 1) << error;
    FigurePose pose;
    figure_pose(text, rigs, t, &pose);
    return rig_screen_point(rigs[0][0].picture, pose.placements[0][0], rigs[0][0].pivot).x;
}

TEST(Figure, CurvesShapeTheSegmentAndMeetEveryKeyExactly)
{
    // From 0 at t = 0 to 100 at t = 1 (a third key at t = 2 back to 0, so that the smooth
    // curve's slope is 0 at the top), the value a quarter and half of the way.
    const struct { RigCurve curve; double quarter, half; } cases[] = {
        {RigCurve::hold, 0, 0},
        {RigCurve::linear, 25, 50},
        {RigCurve::ease_in, 6.25, 25},
        {RigCurve::ease_out, 43.75, 75},
        {RigCurve::ease_in_out, 12.5, 50},
        // slopes 100 at the first key (its segment's) and 0 at the top: the Hermite cubic
        {RigCurve::smooth, 100 * (0.25 * 0.25 * 0.25 - 2 * 0.0625 + 0.25) + 100 * (-2 * 0.015625 + 3 * 0.0625), 62.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.curve));
        const std::vector<RigKey> keys{{0, 0, c.curve}, {1, 100, c.curve}, {2, 0, c.curve}};
        EXPECT_NEAR(rig_track_value(keys, 0.25), c.quarter, 1e-9);
        EXPECT_NEAR(rig_track_value(keys, 0.5), c.half, 1e-9);
        for (const RigKey& k : keys) EXPECT_EQ(rig_track_value(keys, k.time), k.value);
        EXPECT_EQ(rig_track_value(keys, -1), 0.0);
        EXPECT_EQ(rig_track_value(keys, 5), 0.0);
    }
    // Smooth goes through the keys without a corner: the slope is the same on both sides of one.
    const std::vector<RigKey> s{{0, 0, RigCurve::smooth}, {1, 40, RigCurve::smooth}, {3, 10, RigCurve::smooth}};
    const double h = 1e-6;
    EXPECT_NEAR((rig_track_value(s, 1) - rig_track_value(s, 1 - h)) / h, (rig_track_value(s, 1 + h) - rig_track_value(s, 1)) / h, 1e-3);
}

TEST(Figure, AKeyThatLeavesAValueOutKeepsThatValuesCurveGoing)
{
    // x is keyed at 0 and 2 only; the key at 1 sets y alone, so x passes it half way.
    const FigureText text = read_ok(object_text(R"({"t": 0, "x": 0, "y": 0}, {"t": 1, "y": 50}, {"t": 2, "x": 100})"));
    EXPECT_NEAR(x_at(text, 1.0), 50.0, 1e-9);
    // A value's own curve wins over its key's.
    const FigureText eased = read_ok(object_text(R"({"t": 0, "x": [0, "ease-in"], "y": 0, "curve": "hold"}, {"t": 2, "x": 100, "y": 9})"));
    EXPECT_NEAR(x_at(eased, 1.0), 25.0, 1e-9);
    // Beats at the tempo given: beat 4 at 120 a minute is 2 s.
    const FigureText beats = read_ok(object_text(R"({"beat": 0, "x": 0, "y": 0}, {"beat": 4, "x": 100})", "\"bpm\": 120, "));
    EXPECT_NEAR(x_at(beats, 1.0), 50.0, 1e-9);
}

TEST(Figure, TurningAPieceAboutItsJointMovesWhatHangsFromIt)
{
    // An upper arm and a forearm: turning the upper arm a quarter turn keeps the elbow on the
    // shoulder's circle and the forearm's pivot on the elbow; the root stays where it is.
    const std::vector<RigPiece> arm{{{10, 30}, -1, {5, 2}, {}}, {{8, 24}, 0, {4, 1}, {5, 28}}};
    std::vector<RigPlacement> down, out;
    rig_pose(arm, {400, 300}, {0, 0}, &down);
    rig_pose(arm, {400, 300}, {rig_units_from_degrees(-90), 0}, &out);
    const RigPoint elbow_down = rig_screen_point(arm[0].picture, down[0], {5, 28});
    const RigPoint elbow_out = rig_screen_point(arm[0].picture, out[0], {5, 28});
    EXPECT_NEAR(elbow_down.x, 400, 1e-9);
    EXPECT_NEAR(elbow_down.y, 326, 1e-9);
    // -90 degrees turns anticlockwise on the screen: the arm that hung down now points right.
    EXPECT_NEAR(elbow_out.x, 426, 1e-9);
    EXPECT_NEAR(elbow_out.y, 300, 1e-9);
    const RigPoint pivot = rig_screen_point(arm[1].picture, out[1], {4, 1});
    EXPECT_NEAR(pivot.x, elbow_out.x, 1e-9);
    EXPECT_NEAR(pivot.y, elbow_out.y, 1e-9);
    EXPECT_DOUBLE_EQ(out[1].angle, -64.0);
}

// Numbers are read as written, to the double (a float would round 0.1 + 0.2 to 0.3), and turns are
// degrees unless the text says "turns": "256ths", the show's own unit.
TEST(Figure, NumbersAreReadAsWrittenAndTurnsInTheGivenUnit)
{
    const struct { const char* top; double turn; } cases[] = {{"", 64.0}, {"\"turns\": \"degrees\", ", 64.0},
                                                              {"\"turns\": \"256ths\", ", 90.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        FigureText out;
        std::string error;
        ASSERT_EQ(figure_text_read(object_text(R"({"t": 0.1, "x": 0.30000000000000004, "y": 1e-300, "turn": 90})", c.top),
                                   "t.fig.json", &out, &error), 1) << error;
        const FigureModel& o = out.figures[0];
        EXPECT_EQ(o.x[0].value, 0.1 + 0.2);
        EXPECT_EQ(o.x[0].time, 0.1);
        EXPECT_EQ(o.y[0].value, 1e-300);
        EXPECT_EQ(o.turn[0].value, c.turn);
    }
    FigureText out;
    std::string error;
    EXPECT_EQ(figure_text_read(object_text(R"({"t": 0, "x": 0, "y": 0})", "\"turns\": \"radians\", "), "t.fig.json", &out, &error), 0);
    EXPECT_NE(error.find("turns: turns are in \"degrees\""), std::string::npos) << error;
}

TEST(Figure, MistakesNameTheirLineAndField)
{
    const std::string figure = R"({"format": 1, "folder": "kid",
"figures": [{"name": "kid", "pieces": [
  {"name": "body", "points": {"neck": [5, 1]}},
  {"name": "head", "parent": "body", "at": "NECK"}],
 "keys": [{"t": 0, "x": 1, "y": 2}]}]})";
    const struct { const char* name; std::string text, message; } cases[] = {
        {"unknown point", figure, "t.fig.json:4: figures[0].pieces[1].at: \"NECK\" is no point of the piece body (its points are neck)"},
        {"keys out of order", object_text(R"({"t": 1, "x": 0, "y": 0},
{"t": 0.5, "x": 1})"), "t.fig.json:2: objects[0].keys[1]: keys must ascend in time: 0.5 s follows 1 s"},
        {"no time", object_text(R"({"x": 0, "y": 0})"), "objects[0].keys[0]: a key gives its time as \"t\" (seconds) or \"beat\", one of them"},
        {"beats without tempo", object_text(R"({"beat": 0, "x": 0, "y": 0})"), "objects[0].keys[0].beat: beats need the tempo"},
        {"never placed", object_text(R"({"t": 0, "x": 0})"), "objects[0].keys: no key sets y: place o with a key's x and y"},
        {"unknown curve", object_text(R"({"t": 0, "x": 0, "y": 0, "curve": "bouncy"})"), "objects[0].keys[0].curve: a curve is one of \"hold\""},
        {"nothing set", object_text(R"({"t": 0, "x": 0, "y": 0}, {"t": 1, "curve": "hold"})"), "objects[0].keys[1]: a key sets nothing"},
        {"root in angles", std::string(figure).replace(figure.find("NECK"), 4, "neck").replace(figure.find("\"x\": 1"), 6, "\"angles\": {\"body\": 3}, \"x\": 1"),
         "figures[0].keys[0].angles.body: the root piece turns with the key's \"turn\""},
        {"picture name too long", R"({"format": 1, "folder": "f", "objects": [{"name": "o", "picture": "averylongname", "keys": [{"t": 0, "x": 0, "y": 0}]}]})",
         "objects[0].picture: \"averylongname\": a picture's name has 1 to 9 characters"},
        {"draw misses a piece", R"({"format": 1, "folder": "f", "objects": [{"name": "a", "keys": [{"t": 0, "x": 0, "y": 0}]},
{"name": "b", "keys": [{"t": 0, "x": 0, "y": 0}]}], "draw": ["b"]})", "t.fig.json:2: draw: \"a\" is missing: list every piece once"},
        {"syntax", "{\"format\": 1,\n]", "t.fig.json:2:1: syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FigureText out;
        std::string error;
        EXPECT_EQ(figure_text_read(c.text, "t.fig.json", &out, &error), 0);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(Figure, StoredFramesAreSampledAtTheTimesTheRunningOrderShowsThem)
{
    // The animation plays from 2 s to 6 s: frames 0 to 20 in the first second, then on toward its
    // frame count (4 s x 10 a second = 40) in three. Its scene time starts at 2 s.
    RunningOrder order;
    std::string error;
    ASSERT_EQ(running_order_text_read(R"({"format": 1, "rows": [[0, "other.ani", 0], [2, "o.ani", 0], [3, "o.ani", 20],
        [6, null, 0]], "end": 6})", "show.json", &order, &error), 1) << error;
    // x steps from 0 to 100 on the key at 0.15 s (frame 3 of the quick stretch, which the order
    // shows a rounding away from 2.15 s) and runs linearly from there to 300 at 3 s.
    const FigureText text = read_ok(object_text(R"({"t": 0, "x": 0, "y": 0, "curve": "hold"}, {"t": 0.15, "x": 100}, {"t": 3, "x": 300})"));
    AniFile ani;
    FigureFrames frames;
    ASSERT_EQ(figure_compile(text, "t", any_size, order, "o.ani", &ani, &error, &frames), 1) << error;
    ASSERT_EQ(frames.count, 40);
    EXPECT_TRUE(frames.played);
    EXPECT_EQ(frames.times[3], text.figures[0].key_times[1]);   // moved onto the key
    EXPECT_NEAR(frames.times[20], 1.0, 1e-6);
    EXPECT_NEAR(frames.times[30], 1.0 + 10.0 / 20.0 * 3.0, 1e-6);
    const RigPicture size{10, 20};
    const auto x_of = [&](int j) {
        return rig_screen_point(size, {ani_float(ani.objects[0].x[j]), ani_float(ani.objects[0].y[j]), 0}, {5, 10}).x;
    };
    EXPECT_NEAR(x_of(2), 0, 1e-3);
    EXPECT_NEAR(x_of(3), 100, 1e-3);
    EXPECT_NEAR(x_of(30), 100 + 200 * (2.5 - 0.15) / 2.85, 1e-3);

    // Not played by the order: frames 1/fps apart, enough to reach the last key.
    ASSERT_EQ(figure_compile(text, "t", any_size, order, "x.ani", &ani, &error, &frames), 1) << error;
    EXPECT_FALSE(frames.played);
    EXPECT_EQ(frames.count, 31);
    // Too many frames for an animation.
    const FigureText long_text = read_ok(object_text(R"({"t": 0, "x": 0, "y": 0}, {"t": 700, "x": 1})", "\"fps\": 100, "));
    EXPECT_EQ(figure_compile(long_text, "t", any_size, order, "x.ani", &ani, &error), 0);
    EXPECT_NE(error.find("70001 stored frames at 100 a second; an animation holds at most 65535"), std::string::npos) << error;
}

// Each example's figure text compiled through its show.json: at every stored frame, every
// child's pivot lands on its parent's anchor within half a pixel, as the .ani's stored floats put
// them; at every frame on a key's time, each keyed value is exactly the key's.
TEST(Figure, EveryJointOfTheExamplesHoldsAtEveryStoredFrame)
{
    // Every figure text of every example folder.
    std::vector<std::pair<std::string, std::string>> texts;   // folder, stem
    for (const auto& folder : std::filesystem::directory_iterator(std::string(KVL_SOURCE_DIR) + "/examples"))
        if (folder.is_directory())
            for (const auto& file : std::filesystem::directory_iterator(folder.path()))
                if (const std::string stem = figure_text_stem(file.path().filename().string()); !stem.empty())
                    texts.emplace_back(folder.path().string(), stem);
    std::sort(texts.begin(), texts.end());
    ASSERT_GE(texts.size(), 5u) << "bounce, wave and the scenes of little-show";
    int all_joints = 0;
    for (const auto& [dir, stem] : texts) {
        const std::string name = stem;
        SCOPED_TRACE(dir + "/" + name);
        const FigureText text = read_ok(read_file(dir + "/" + name + ".fig.json"));
        RunningOrder order;
        std::string error;
        ASSERT_EQ(running_order_text_read(read_file(dir + "/show.json"), "show.json", &order, &error), 1) << error;
        const auto size_of = [&](const std::string& picture, RigPicture* size) {
            const std::string bytes = read_file(dir + "/" + text.folder + "/" + picture + ".png");
            PngPicture png;
            std::string why;
            if (!png_read_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &png, &why)) return false;
            *size = {png.width, png.height};
            return true;
        };
        AniFile ani;
        FigureFrames frames;
        ASSERT_EQ(figure_compile(text, name, size_of, order, std::string(name) + ".ani", &ani, &error, &frames), 1) << error;
        std::vector<std::vector<RigPiece>> rigs;
        ASSERT_EQ(figure_rigs(text, name, size_of, &rigs, &error), 1);
        // The object of each piece, by the drawing order.
        std::vector<std::vector<int>> object_of(text.figures.size());
        for (std::size_t i = 0; i < text.draw.size(); ++i) {
            object_of[text.draw[i].figure].resize(text.figures[text.draw[i].figure].pieces.size());
            object_of[text.draw[i].figure][text.draw[i].piece] = static_cast<int>(i);
        }
        int joints = 0, keyed = 0;
        for (int j = 0; j < frames.count; ++j) {
            const auto stored = [&](int object) {
                const AniRecord& r = ani.objects[object];
                return RigPlacement{ani_float(r.x[j]), ani_float(r.y[j]), ani_float(r.angle[j])};
            };
            for (std::size_t f = 0; f < text.figures.size(); ++f) {
                const FigureModel& m = text.figures[f];
                for (std::size_t k = 1; k < rigs[f].size(); ++k) {
                    const RigPiece& p = rigs[f][k];
                    const RigPoint child = rig_screen_point(p.picture, stored(object_of[f][k]), p.pivot);
                    const RigPoint parent = rig_screen_point(rigs[f][p.parent].picture, stored(object_of[f][p.parent]), p.anchor);
                    EXPECT_LE(std::hypot(child.x - parent.x, child.y - parent.y), 0.5) << m.pieces[k].field << " frame " << j;
                    ++joints;
                }
                const RigPiece& root = rigs[f][0];
                const RigPoint at = rig_screen_point(root.picture, stored(object_of[f][0]), root.pivot);
                for (const auto& [track, value] : {std::pair{&m.x, at.x}, std::pair{&m.y, at.y}})
                    for (const RigKey& key : *track)
                        if (key.time == frames.times[j]) {
                            EXPECT_NEAR(value, key.value, 1e-3) << m.field << " frame " << j;
                            ++keyed;
                        }
                for (std::size_t k = 1; k < rigs[f].size(); ++k)
                    for (const RigKey& key : m.angles[k])
                        if (key.time == frames.times[j]) {
                            const float turn = stored(object_of[f][k]).angle - stored(object_of[f][rigs[f][k].parent]).angle;
                            EXPECT_NEAR(turn, key.value, 1e-3) << m.pieces[k].field << " frame " << j;
                            ++keyed;
                        }
            }
        }
        EXPECT_GT(keyed, 0) << "no key falls on a stored frame";
        all_joints += joints;
    }
    EXPECT_GT(all_joints, 0);
}

}  // namespace
