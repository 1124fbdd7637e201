// test_kvl_gen.cpp -- the generated show media: the show's table gives the running order and the
// times motion is sampled at, the package loads through the show's own code, pictures decode to
// what was drawn, scenes meet the art floor, figures hold together at their joints, motion stays
// close to what the spline shows, and the drawing keeps to the staging each scene declares
// (solid bodies, curtains, captions, light) within the pass budget.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/animation.h"
#include "anim/render.h"
#include "anim/track.h"
#include "fixtures.h"
#include "image/pcx.h"
#include "image/rotate.h"
#include "ani_file.h"
#include "cost.h"
#include "figure_compile.h"
#include "figure_text.h"
#include "media.h"
#include "package/pack.h"
#include "package/package.h"
#include "painting/palette.h"
#include "rigging/motion.h"
#include "rigging/parts.h"
#include "pcx_write.h"
#include "rigging/figure_export.h"
#include "rigging/scene.h"
#include "show/running_order.h"
#include "show_table.h"

namespace {

// Builds the twelve scenes once per test process and opens them as a package.
struct Show {
    std::vector<Scene> scenes;
    std::string path;

    Show()
    {
        scenes = build_all_scenes();
        path = fixture_path("kvl.dat");
        std::string error;
        std::vector<PackFile> files;
        Bytes package;
        EXPECT_TRUE(package_files(scenes, &files, &error) && pack_bytes(files, &package, &error)) << error;
        write_file(path, package);
        EXPECT_EQ(package_open(path.c_str()), 1);
    }
    ~Show() { std::remove(path.c_str()); }
};

// Reopened on every use: other tests here open packages of their own.
Show& show()
{
    static Show s;
    EXPECT_EQ(package_open(s.path.c_str()), 1);
    return s;
}

// The scene time at which scene s shows fractional frame `frame`.
double scene_time(const Scene& s, double frame)
{
    static const std::vector<SceneSlot> slots = show_table_slots(show_table());
    return scene_time_of_frame(slots.at(s.index), frame);
}

Animation* load(const Scene& s)
{
    Animation* a = load_animation((s.name + ".ani").c_str());
    EXPECT_NE(a, nullptr) << s.name;
    return a;
}

std::vector<std::uint8_t> palette_bytes(const ScenePalette& p)
{
    std::vector<std::uint8_t> out;
    for (const Rgb& c : p.colors) out.insert(out.end(), {c.r, c.g, c.b});
    return out;
}

// Where a picture point of an object lands on the screen in frame j, found by turning a small
// marker at that point with the show's own rotation and looking for it in the turned square.
bool screen_point(const AnimObject& o, const Picture& pic, Vec2 point, int j, Vec2* out)
{
    const int s = o.outline.width;
    Bitmap* marker = bitmap_create(s, s, nullptr);
    Bitmap* turned = bitmap_create(s, s, nullptr);
    const int px = static_cast<int>(std::floor(point.x)) + (s - pic.img.w) / 2;
    const int py = static_cast<int>(std::floor(point.y)) + (s - pic.img.h) / 2;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (px + dx >= 0 && py + dy >= 0 && px + dx < s && py + dy < s) marker->rows[py + dy][px + dx] = 1;
    rotate_bitmap(turned, marker, o.angle[j]);
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
            if (turned->rows[y][x]) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    bitmap_free(marker);
    bitmap_free(turned);
    if (n == 0) return false;
    *out = {static_cast<int>(o.x[j]) + sx / n, static_cast<int>(o.y[j]) + sy / n};
    return true;
}

}  // namespace

TEST(KvlGen, EveryAnimationLoadsWithTheFramesTheScheduleNeedsAndAReasonableCast)
{
    const RunningOrder order = show_table_order(show_table());
    for (const Scene& s : show().scenes) {
        SCOPED_TRACE(s.name);
        Animation* a = load(s);
        ASSERT_NE(a, nullptr);
        EXPECT_GE(a->frame_count, 48);
        EXPECT_GT(a->frame_count, running_order_largest_frame(order, s.index));
        // The cast leaves out the still scenery tiles (pictures that know where the screen is).
        const auto cast = std::count_if(s.objects.begin(), s.objects.end(),
                                        [&](const SceneObject& o) { return !s.pictures.at(o.name).points.count("screen"); });
        EXPECT_GE(cast, 6);
        EXPECT_LE(cast, 20);
        EXPECT_EQ(a->object_count - 1, static_cast<int>(s.objects.size()));
    }
}

TEST(KvlGen, EveryPictureDecodesToWhatWasDrawnWithTheScenePalette)
{
    for (const Scene& s : show().scenes)
        for (const auto& [name, pic] : s.pictures) {
            SCOPED_TRACE(s.name + "/" + name);
            Palette pal{};
            Bitmap* b = load_pcx((s.name + "/" + name + ".pcx").c_str(), &pal);
            ASSERT_NE(b, nullptr);
            ASSERT_EQ(b->width, pic.img.w);
            ASSERT_EQ(b->height, pic.img.h);
            EXPECT_EQ(std::memcmp(b->pixels, pic.img.px.data(), pic.img.px.size()), 0);
            for (int k = 0; k < 256; ++k) {
                EXPECT_EQ(pal.colors[k].red, s.palette.colors[k].r) << k;
                EXPECT_EQ(pal.colors[k].green, s.palette.colors[k].g) << k;
                EXPECT_EQ(pal.colors[k].blue, s.palette.colors[k].b) << k;
            }
            bitmap_free(b);
        }
}

TEST(KvlGen, PcxWriterRoundTripsAwkwardPictures)
{
    // Odd and even widths, one pixel, runs longer than a count byte holds, values that look
    // like count bytes, and runs that would cross a row end.
    const struct { const char* name; int w, h; int (*pixel)(int x, int y); } cases[] = {
        {"single", 1, 1, [](int, int) { return 200; }},
        {"odd width, long runs", 131, 3, [](int x, int) { return x < 100 ? 7 : 255; }},
        {"count-byte values", 10, 4, [](int x, int y) { return 192 + (x + y) % 64; }},
        {"runs up to the row end", 64, 5, [](int, int y) { return y; }},
        {"noise", 37, 29, [](int x, int y) { return (x * 73 + y * 151 + x * y) % 256; }},
    };
    ScenePalette pal = make_palette({{10, 20, 30}, {200, 100, 50}}, {5, 6, 7});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(c.w, c.h);
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) canvas.set(x, y, c.pixel(x, y));
        }
        const auto bytes = pcx_encode_picture(c.w, c.h, canvas.px.data(), c.w, palette_colours(pal));
        open_fixture_package({{"p.pcx", Bytes(bytes.begin(), bytes.end())}});
        Palette out{};
        Bitmap* b = load_pcx("p.pcx", &out);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->width, c.w);
        ASSERT_EQ(b->height, c.h);
        EXPECT_EQ(std::memcmp(b->pixels, canvas.px.data(), canvas.px.size()), 0);
        EXPECT_EQ(out.colors[17].red, pal.colors[17].r);
        EXPECT_EQ(out.colors[255].blue, pal.colors[255].b);
        bitmap_free(b);
    }
}

TEST(KvlGen, EachSceneHasItsOwnRichPalette)
{
    std::set<std::vector<std::uint8_t>> seen;
    for (const Scene& s : show().scenes) {
        SCOPED_TRACE(s.name);
        EXPECT_GE(distinct_colours(s.palette), 64);
        EXPECT_TRUE(seen.insert(palette_bytes(s.palette)).second) << "palette shared with an earlier scene";
        // All pictures carry the same palette, so loading leaves the animation with it.
        Animation* a = load(s);
        ASSERT_NE(a, nullptr);
        for (int k = 0; k < 256; ++k) EXPECT_EQ(a->palette.colors[k].green, s.palette.colors[k].g) << k;
    }
}

TEST(KvlGen, EverySceneTurnsSomethingByMoreThanAQuarter)
{
    for (const Scene& s : show().scenes) {
        SCOPED_TRACE(s.name);
        Animation* a = load(s);
        ASSERT_NE(a, nullptr);
        double widest = 0;
        for (int k = 1; k < a->object_count; ++k) {
            const AnimObject& o = a->objects[k];
            float lo = o.angle[0], hi = o.angle[0];
            for (int j = 0; j < a->frame_count; ++j) {
                lo = std::min(lo, o.angle[j]);
                hi = std::max(hi, o.angle[j]);
            }
            widest = std::max(widest, static_cast<double>(hi - lo));
        }
        EXPECT_GT(widest, 64.0);
    }
}

TEST(KvlGen, AtLeastFourJointedFiguresOfFiveOrMorePieces)
{
    int big = 0;
    for (const Scene& s : show().scenes)
        for (const FigureInfo& f : s.figures)
            if (f.slots.size() >= 5) ++big;
    EXPECT_GE(big, 4);
}

TEST(KvlGen, JointedPiecesMeetAtTheirJointsAndRestingPointsOnScreen)
{
    // Both pieces of every joint, and both objects of every contact the scene declares (a foot on
    // a pedal), are turned by the show's own rotation in every frame where both are drawn; the
    // two points must land on the same spot, within what two truncated positions and the
    // rotation's fixed-point sampling (up to about 1.5 px each) allow.
    int contacts = 0;
    for (const Scene& s : show().scenes) {
        SCOPED_TRACE(s.name);
        Animation* a = load(s);
        ASSERT_NE(a, nullptr);
        ASSERT_FALSE(s.joints.empty() && !s.figures.empty());
        std::vector<Contact> meets = s.staging.contacts;
        contacts += static_cast<int>(meets.size());
        for (const Joint& jt : s.joints) meets.push_back({jt.parent_slot, jt.parent_point, jt.child_slot, jt.child_point});
        for (const Contact& m : meets) {
            const AnimObject& one = a->objects[m.slot_a];
            const AnimObject& other = a->objects[m.slot_b];
            const Picture& one_pic = s.pictures.at(s.objects[m.slot_a - 1].name);
            const Picture& other_pic = s.pictures.at(s.objects[m.slot_b - 1].name);
            for (int j = 0; j < a->frame_count; ++j) {
                if (one.hidden[j] || other.hidden[j]) continue;
                Vec2 p, c;
                if (!screen_point(one, one_pic, m.point_a, j, &p) || !screen_point(other, other_pic, m.point_b, j, &c))
                    continue;
                EXPECT_LT(length(p - c), 5.0) << "slots " << m.slot_a << "-" << m.slot_b << " frame " << j;
            }
        }
    }
    EXPECT_GE(contacts, 3);
}

TEST(KvlGen, TheSplineTheShowDrawsStaysCloseToTheIntendedMotion)
{
    // Between keys the show follows its key tracks; half way between two drawn frames the track
    // must be near where the motion wanted the object. Motion too quick for the key spacing of
    // its schedule row, a jump the object is not hidden for, or an angle that wraps from one
    // turn to the next shows up here.
    for (const Scene& s : show().scenes) {
        SCOPED_TRACE(s.name);
        Animation* a = load(s);
        ASSERT_NE(a, nullptr);
        for (int k = 1; k < a->object_count; ++k) {
            const AnimObject& o = a->objects[k];
            const SceneObject& want = s.objects[k - 1];
            for (int j = 0; j + 2 < a->frame_count; ++j) {
                if (o.hidden[j]) continue;
                float x, y, angle;
                track_eval(&a->objects[k].track, j + 0.5f, &x, &y, &angle);
                EXPECT_LT(std::fabs(x - want.mid_x[j]), 24.0f) << "object " << k << " frame " << j;
                EXPECT_LT(std::fabs(y - want.mid_y[j]), 24.0f) << "object " << k << " frame " << j;
                EXPECT_LT(std::fabs(angle - want.mid_angle[j]), 16.0f) << "object " << k << " frame " << j;
            }
        }
    }
}

namespace {

const Scene& scene_named(const std::string& name)
{
    for (const Scene& s : show().scenes)
        if (s.name == name) return s;
    throw std::logic_error("no scene " + name);
}

std::string show_time_text(const Scene& s, double scene_t)
{
    static const std::vector<SceneSlot> slots = show_table_slots(show_table());
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", slots.at(s.index).start + scene_t);
    return text;
}

bool on_a_beat(double t) { return std::fabs(t / beat - std::round(t / beat)) < 1e-4; }

// What keeps pedalling off the beat: the object showing picture `cranks` must turn half a turn
// from each beat to the next while the ride is steady (scene time up to steady_until): a pedal
// comes to the top on every beat, two turns a bar.
std::vector<std::string> pedalling_off_the_beat(const Scene& s, const std::string& cranks, double steady_until)
{
    std::vector<std::string> out;
    for (const SceneObject& o : s.objects) {
        if (o.name != cranks) continue;
        int previous = -1;
        for (int j = 0; j < s.frame_count && scene_time(s, j) <= steady_until + 1e-6; ++j) {
            if (!on_a_beat(scene_time(s, j))) continue;
            const double turned = previous < 0 ? 128 : std::fabs(o.angle[j] - o.angle[previous]);
            if (previous >= 0 && (std::fabs(scene_time(s, j) - scene_time(s, previous) - beat) > 1e-4 || std::fabs(turned - 128) > 1))
                out.push_back(s.name + " at " + show_time_text(s, scene_time(s, j)) + ": " + cranks + " turned " +
                              std::to_string(turned / 256) + " of a turn since the frame " +
                              std::to_string(scene_time(s, j) - scene_time(s, previous)) + " s before, not half a turn a beat");
            previous = j;
        }
        if (previous < 0 || scene_time(s, previous) < steady_until - beat)
            out.push_back(s.name + ": " + cranks + " has no frame on the beats up to " + show_time_text(s, steady_until));
        return out;
    }
    out.push_back(s.name + ": no " + cranks);
    return out;
}

// What keeps floor lights off the beat: every object whose picture name starts with `lights`
// may only appear or go dark at a frame that begins on a beat, and some light changes on at
// least three beats in four.
std::vector<std::string> lights_off_the_beat(const Scene& s, const std::string& lights)
{
    std::vector<std::string> out;
    std::set<long> beats_with_a_change;
    for (const SceneObject& o : s.objects) {
        if (o.name.compare(0, lights.size(), lights) != 0) continue;
        for (int j = 1; j < s.frame_count; ++j)
            if (o.hidden[j] != o.hidden[j - 1]) {
                const double t = scene_time(s, j);
                if (on_a_beat(t)) beats_with_a_change.insert(std::lround(t / beat));
                else out.push_back(s.name + " at " + show_time_text(s, t) + ": " + o.name + " changes off the beat");
            }
    }
    const long beats = std::lround(scene_time(s, s.frame_count) / beat);
    if (static_cast<long>(beats_with_a_change.size()) * 4 < beats * 3)
        out.push_back(s.name + ": the " + lights + " lights change on " + std::to_string(beats_with_a_change.size()) + " of " +
                      std::to_string(beats) + " beats");
    return out;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

}  // namespace

TEST(KvlGen, ThePedalsAndTheDiscoLightsKeepTheBeat)
{
    // The grandma pedals steadily until her dash at 13 s into her ride; the disco floor's tiles
    // change on the beat throughout.
    const Scene& ride = scene_named("baba4");
    const Scene& disco = scene_named("baba3");
    EXPECT_EQ(joined(pedalling_off_the_beat(ride, "cranks", 13)), "");
    EXPECT_EQ(joined(lights_off_the_beat(disco, "tile")), "");

    // The checks find pedals turning once in four seconds and lights a frame late.
    Scene slow = ride, late = disco;
    for (SceneObject& o : slow.objects)
        if (o.name == "cranks")
            for (float& a : o.angle) a *= 0.25f;
    for (SceneObject& o : late.objects)
        if (o.name.compare(0, 4, "tile") == 0) std::rotate(o.hidden.rbegin(), o.hidden.rbegin() + 1, o.hidden.rend());
    const std::string slow_found = joined(pedalling_off_the_beat(slow, "cranks", 13));
    EXPECT_EQ(slow_found.find("baba4 at 89.500 s: cranks turned 0.125"), 0u) << slow_found;
    const std::string late_found = joined(lights_off_the_beat(late, "tile"));
    EXPECT_EQ(late_found.find("baba3 at 7"), 0u) << late_found;
    EXPECT_NE(late_found.find("changes off the beat"), std::string::npos) << late_found;
}

TEST(KvlGen, FramesAreSampledAtTheTimesThePackagesRunningOrderShowsThem)
{
    // The motion of frame j is sampled at scene time scene_time(j); the show, reading the running
    // order the package carries, must show frame j at that time after the scene's start.
    show();
    RunningOrder order;
    bool from_entry = false;
    std::string error;
    ASSERT_TRUE(running_order_load(&order, &from_entry, &error)) << error;
    ASSERT_TRUE(from_entry);
    const std::vector<RunningOrderScene> scenes = running_order_scenes(order);
    ASSERT_EQ(scenes.size(), show().scenes.size());
    for (const Scene& s : show().scenes) {
        SCOPED_TRACE(s.name);
        Animation* a = load(s);
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(order.animations.at(s.index), s.name + ".ani");
        const RunningOrderScene& scene = scenes[s.index];
        EXPECT_EQ(scene_time(s, 0), 0.0);
        for (int j = 0; j < a->frame_count; ++j) {
            const double t = scene.start + scene_time(s, j);
            const int row = running_order_find_row(order, static_cast<float>(t));
            ASSERT_GE(row, 0) << j;
            EXPECT_EQ(order.rows[row].animation, s.index) << j;
            EXPECT_NEAR(running_order_frame(order, row, static_cast<float>(t), a->frame_count), j, 0.01) << j;
        }
    }
}

TEST(KvlGen, TheShowTableGivesTheRunningOrderAndEachScenesSlot)
{
    // Two scenes of a table of their own: times and fades move by the scene's start, each scene
    // closes on a row of its own just before its cut (the last before the show's end), the closing row and the end follow the
    // lengths, and each scene gets frames for its rows.
    const SceneMusic music{SectionKind::plain, "C", 1, 1, 0, 1, false, 1.0, 1};
    const std::vector<SceneEntry> table = {
        {"one", nullptr, 10, {{0, 0}, {2, 40}}, {{0, 1.5f, true}}, false, music},
        {"two", nullptr, 5.5f, {{0, 3}, {4, 9}}, {{4.5f, 5.5f, false}}, true, music},
    };
    const RunningOrder order = show_table_order(table);
    EXPECT_TRUE(running_order_problems(order).empty());
    EXPECT_EQ(order.animations, (std::vector<std::string>{"one.ani", "two.ani"}));
    const float one_close = static_cast<float>(10 - show_table_close), two_close = static_cast<float>(15.5 - show_table_close - show_table_tail);
    const std::vector<ScheduleEntry> rows = {{0, 0, 0},  {2, 0, 40},         {one_close, 0, 88},
                                             {10, 1, 3}, {14, 1, 9},         {two_close, 1, 47},
                                             {15.5f, running_order_none, 0}};
    ASSERT_EQ(order.rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(order.rows[i].time, rows[i].time) << i;
        EXPECT_EQ(order.rows[i].animation, rows[i].animation) << i;
        EXPECT_EQ(order.rows[i].frame, rows[i].frame) << i;
    }
    EXPECT_EQ(order.end, 15.45f);
    ASSERT_EQ(order.fades.size(), 2u);
    EXPECT_EQ(order.fades[1].animation, 1);
    EXPECT_EQ(order.fades[1].from, 14.5f);
    EXPECT_EQ(order.fades[1].to, 15.5f);
    EXPECT_FALSE(order.fades[1].fade_in);
    EXPECT_EQ(order.dark, 1);

    const std::vector<SceneSlot> slots = show_table_slots(table);
    ASSERT_EQ(slots.size(), 2u);
    // 40 frames named, then 8 s at six a second up to the closing row and its one frame; the
    // second scene gets the floor of 48, spread over its rows up to the closing row.
    EXPECT_EQ(slots[0].frame_count, 40 + 48 + 1);
    EXPECT_EQ(slots[1].frame_count, 48);
    const struct { int slot; double frame, time; } times[] = {
        {0, 0, 0}, {0, 20, 1}, {0, 40, 2}, {0, 64, 2 + 24 / 48.0 * (8 - show_table_close)}, {0, 88, 10 - show_table_close},
        {0, 89, 10}, {1, 3, 0}, {1, 6, 2}, {1, 9, 4}, {1, 47, 5.5 - show_table_close - show_table_tail}, {1, 48, 5.5},
    };
    // Row times are stored as floats.
    for (const auto& c : times) EXPECT_NEAR(scene_time_of_frame(slots[c.slot], c.frame), c.time, 1e-6) << c.slot << " " << c.frame;
}

TEST(KvlGen, BuildingTheScenesTwiceGivesTheSameBytes)
{
    std::vector<PackFile> again, first;
    std::string error;
    ASSERT_TRUE(package_files(build_all_scenes(), &again, &error)) << error;
    ASSERT_TRUE(package_files(show().scenes, &first, &error)) << error;
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t k = 0; k < first.size(); ++k) {
        EXPECT_EQ(again[k].name, first[k].name);
        EXPECT_TRUE(again[k].data == first[k].data) << first[k].name;
    }
}

// The export's figure texts: read and compiled as kvl-pack build does, each gives back the scene's
// own .ani byte for byte, with every figure of the scene still a figure (its joints kept).
TEST(KvlGen, EachSceneAsAFigureTextCompilesBackToTheSameAnimation)
{
    const RunningOrder order = show_table_order(show_table());
    std::size_t figures = 0, scene_figures = 0;
    for (const Scene& scene : show().scenes) {
        SCOPED_TRACE(scene.name);
        std::string text, error;
        ASSERT_EQ(scene_figure_text(scene, order, &text, &error), 1) << error;
        FigureText figure;
        ASSERT_EQ(figure_text_read(text, scene.name + ".fig.json", &figure, &error), 1) << error;
        const auto size_of = [&](const std::string& name, RigPicture* size) {
            const auto it = scene.pictures.find(name);
            if (it == scene.pictures.end()) return false;
            *size = {it->second.img.w, it->second.img.h};
            return true;
        };
        AniFile ani;
        ASSERT_EQ(figure_compile(figure, scene.name + ".fig.json", size_of, order, scene.name + ".ani", &ani, &error), 1)
            << error;
        EXPECT_TRUE(ani_file_encode(ani) == encode_ani(scene));
        for (const FigureModel& m : figure.figures) figures += m.object ? 0 : 1;
        scene_figures += scene.figures.size();
    }
    EXPECT_EQ(figures, scene_figures);
}

namespace {

// A frame of the show's size, drawn by the show's renderer with only some objects of an animation
// (the others hidden in that frame for the moment): what those objects put on the screen.
struct Drawing {
    Bitmap* bitmap = bitmap_create(frame_width, frame_height, nullptr);
    ~Drawing() { bitmap_free(bitmap); }
    std::uint8_t at(int x, int y) const { return bitmap->rows[y][x]; }
};

void draw_only(Animation* a, float frame, const std::function<bool(int slot)>& shown, Drawing* out)
{
    const int n = std::clamp(static_cast<int>(frame), 0, a->frame_count - 1);
    std::vector<std::uint8_t> saved(a->object_count);
    for (int k = 1; k < a->object_count; ++k) {
        saved[k] = a->objects[k].hidden[n];
        if (!shown(k)) a->objects[k].hidden[n] = 1;
    }
    std::memset(out->bitmap->pixels, 0, std::size_t(frame_width) * frame_height);
    draw_animation(a, out->bitmap, frame);
    for (int k = 1; k < a->object_count; ++k) a->objects[k].hidden[n] = saved[k];
}

bool contains(const std::vector<int>& slots, int slot) { return std::find(slots.begin(), slots.end(), slot) != slots.end(); }

bool overlap(const Drawing& a, const Drawing& b)
{
    for (int y = 0; y < frame_height; ++y)
        for (int x = 0; x < frame_width; ++x)
            if (a.at(x, y) && b.at(x, y)) return true;
    return false;
}

// Where a picture point of an object lands at a fractional frame, from the track the show follows.
Vec2 tracked_point(const Scene& s, Animation* a, int slot, float frame, Vec2 point)
{
    float x, y, angle;
    track_eval(&a->objects[slot].track, frame, &x, &y, &angle);
    return screen_point(s.pictures.at(s.objects[slot - 1].name), x, y, angle, point);
}

// Whether the object is part of a curtain the scene declares.
bool curtain(const Scene& s, int slot)
{
    return std::any_of(s.staging.covers.begin(), s.staging.covers.end(), [&](const Cover& c) { return contains(c.slots, slot); });
}

// Every key frame and every half way moment of a scene.
std::vector<float> moments(const Scene& s);

std::string object_name(const Scene& s, int slot) { return s.objects.at(slot - 1).name + " (object " + std::to_string(slot) + ")"; }

// Open, closing or closed, what the curtain does not keep goes behind it: wherever the curtain
// is drawn the frame shows the curtain or a kept object. One line per object drawn in front of
// it, naming the scene, the first show time and how many moments.
std::vector<std::string> in_front_of_curtain(const Scene& s, const SceneSlot& slot, Animation* a, const Cover& c)
{
    std::vector<std::string> out;
    Drawing curtain, one;
    for (int k = *std::min_element(c.slots.begin(), c.slots.end()) + 1; k < a->object_count; ++k) {
        if (contains(c.slots, k) || contains(c.keep, k)) continue;
        int times = 0;
        double from = 0;
        for (float f : moments(s)) {
            if (a->objects[k].hidden[int(f)]) continue;
            // Only what is drawn after a curtain half can show in front of it.
            draw_only(a, f, [&](int j) { return contains(c.slots, j) && j < k; }, &curtain);
            draw_only(a, f, [&](int j) { return j == k; }, &one);
            if (!overlap(curtain, one)) continue;
            if (times++ == 0) from = show_time_of_frame(slot, f);
        }
        if (times == 0) continue;
        char text[160];
        std::snprintf(text, sizeof text, "%s at show time %.2f s: %s is in front of the curtain (%d moments)", s.name.c_str(), from,
                      object_name(s, k).c_str(), times);
        out.push_back(text);
    }
    return out;
}

// Every key frame and every half way moment of a scene.
std::vector<float> moments(const Scene& s)
{
    std::vector<float> out;
    for (int j = 0; j + 1 < s.frame_count; ++j) out.insert(out.end(), {float(j), j + 0.5f});
    return out;
}


// The contact checks below read a scene through the show's own tracks and report each fault as a
// line naming the scene, the show time and the pieces, so that a failure says where to look.
struct Watched {
    const Scene& s;
    Animation* a;
    SceneSlot slot;
};

Watched watch(const Scene& s, Animation* a)
{
    static const std::vector<SceneSlot> slots = show_table_slots(show_table());
    return {s, a, slots.at(s.index)};
}

// The fractional frame shown at scene time t (the frames' times only grow).
float frame_at(const Watched& w, double t)
{
    double lo = 0, hi = w.s.frame_count - 1;
    for (int k = 0; k < 50; ++k) {
        const double mid = (lo + hi) / 2;
        (scene_time_of_frame(w.slot, mid) < t ? lo : hi) = mid;
    }
    return static_cast<float>((lo + hi) / 2);
}

std::string where(const Watched& w, float frame)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s at show time %.2f s: ", w.s.name.c_str(), show_time_of_frame(w.slot, frame));
    return text;
}

std::string piece(const Watched& w, int slot) { return object_name(w.s, slot); }

bool drawn(const Watched& w, int slot, float frame)
{
    return !w.a->objects[slot].hidden[std::clamp(static_cast<int>(frame), 0, w.s.frame_count - 1)];
}

Vec2 point_at(const Watched& w, int slot, float frame, Vec2 point) { return tracked_point(w.s, w.a, slot, frame, point); }

Vec2 centre_at(const Watched& w, int slot, float frame)
{
    const Picture& pic = w.s.pictures.at(w.s.objects[slot - 1].name);
    return point_at(w, slot, frame, {pic.img.w / 2.0, pic.img.h / 2.0});
}

// Frames at sixty a second over the spans (scene times), or every key and half way moment of
// the scene when there are none.
std::vector<float> watched_frames(const Watched& w, const Spans& spans)
{
    if (spans.empty()) return moments(w.s);
    std::vector<float> out;
    for (const auto& [from, to] : spans)
        for (double t = from; t <= to + 1e-9; t += 1.0 / 60) out.push_back(frame_at(w, t));
    return out;
}

std::string fmt(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

std::vector<std::string> hit_problems(const Watched& w)
{
    std::vector<std::string> out;
    for (const Hit& h : w.s.staging.hits)
        for (double when : h.times) {
            auto ball = [&](float f) {
                for (int b : h.balls)
                    if (drawn(w, b, f)) return b;
                return 0;
            };
            const float at = frame_at(w, when);
            const int b = ball(at);
            if (!b) {
                out.push_back(where(w, at) + "no ball drawn at the hit of " + piece(w, h.racket));
                continue;
            }
            const Vec2 met = centre_at(w, b, at);
            const double miss = length(met - point_at(w, h.racket, at, h.racket_point));
            if (miss > hit_reach)
                out.push_back(where(w, at) + piece(w, b) + " is " + fmt(miss) + " px from the head of " + piece(w, h.racket));
            // A struck ball leaves at once: n sixtieths of a second from the hit it is at least
            // n steps away from where it met the racket.
            for (int n = -6; n <= 6; ++n) {
                const float f = frame_at(w, when + n / 60.0);
                const int seen = ball(f);
                const double away = seen ? length(centre_at(w, seen, f) - met) : 0;
                if (n != 0 && away < hit_step * std::abs(n)) {
                    out.push_back(where(w, f) + piece(w, b) + " rests at " + piece(w, h.racket) + ", " + fmt(away) +
                                  " px from where they met");
                    break;
                }
            }
        }
    return out;
}

std::vector<std::string> stance_problems(const Watched& w)
{
    std::vector<std::string> out;
    for (const Stance& st : w.s.staging.stances)
        for (const auto& span : st.spans) {
            const std::vector<float> frames = watched_frames(w, {span});
            const Vec2 set_down = point_at(w, st.slot, frames.front(), st.point);
            for (float f : frames) {
                const double slide = length(point_at(w, st.slot, f, st.point) - set_down);
                if (slide >= stance_slide) {
                    out.push_back(where(w, f) + piece(w, st.slot) + " slides " + fmt(slide) + " px while it stands");
                    break;
                }
            }
        }
    return out;
}

double segment_distance(Vec2 p, Vec2 a, Vec2 b)
{
    const double u = std::clamp(dot(p - a, b - a) / std::max(dot(b - a, b - a), 1e-9), 0.0, 1.0);
    return length(p - lerp(a, b, u));
}

std::vector<std::string> rest_problems(const Watched& w)
{
    std::vector<std::string> out;
    for (const Rest& r : w.s.staging.rests)
        for (float f : watched_frames(w, r.spans)) {
            if (!drawn(w, r.slot, f) || !drawn(w, r.on_slot, f)) continue;
            const double gap = segment_distance(point_at(w, r.slot, f, r.point), point_at(w, r.on_slot, f, r.line_from),
                                                point_at(w, r.on_slot, f, r.line_to));
            if (gap > rest_gap) {
                out.push_back(where(w, f) + piece(w, r.slot) + " is " + fmt(gap) + " px off " + piece(w, r.on_slot));
                break;
            }
        }
    return out;
}

// How far below the surface a screen point lies (negative above it), or nothing past its ends.
bool depth_below(const Surface& sf, Vec2 p, double* depth)
{
    if (p.x < sf.from.x || p.x > sf.to.x) return false;
    *depth = p.y - lerp(sf.from.y, sf.to.y, (p.x - sf.from.x) / std::max(sf.to.x - sf.from.x, 1e-9));
    return true;
}

std::vector<std::string> surface_problems(const Watched& w)
{
    std::vector<std::string> out;
    for (const Surface& sf : w.s.staging.surfaces) {
        const std::string on = std::string(" the ") + sf.name;
        for (const SurfaceTip& tip : sf.tips) {
            for (float f : moments(w.s)) {
                double d = 0;
                if (!drawn(w, tip.slot, f) || !depth_below(sf, point_at(w, tip.slot, f, tip.point), &d)) continue;
                if (d > surface_give) {
                    out.push_back(where(w, f) + "the tip of " + piece(w, tip.slot) + " is " + fmt(d) + " px into" + on);
                    break;
                }
            }
            for (float f : watched_frames(w, tip.planted)) {
                double d = 0;
                if (drawn(w, tip.slot, f) && depth_below(sf, point_at(w, tip.slot, f, tip.point), &d) && d < -tip_reach) {
                    out.push_back(where(w, f) + "the planted tip of " + piece(w, tip.slot) + " is " + fmt(-d) + " px above" + on);
                    break;
                }
            }
        }
        // Solid: the lowest drawn pixel of each object over the surface's width, moment by moment.
        Drawing d;
        for (int slot : sf.solid_for) {
            bool was_above = false;
            for (float f : moments(w.s)) {
                if (!drawn(w, slot, f)) {
                    was_above = false;
                    continue;
                }
                draw_only(w.a, f, [&](int k) { return k == slot; }, &d);
                double lowest = -1e9;
                bool over = false;
                for (int y = 0; y < frame_height; ++y)
                    for (int x = 0; x < frame_width; ++x) {
                        double depth = 0;
                        if (d.at(x, y) && depth_below(sf, {x + 0.5, y + 0.5}, &depth)) {
                            over = true;
                            lowest = std::max(lowest, depth);
                        }
                    }
                if (over && was_above && lowest > surface_give) {
                    out.push_back(where(w, f) + piece(w, slot) + " falls " + fmt(lowest) + " px through" + on);
                    break;
                }
                was_above = over ? lowest <= surface_give : was_above;
            }
        }
    }
    return out;
}

}  // namespace

TEST(KvlGenStaging, BodiesThatMeetStandOnDifferentLinesOfTheGroundAndTheNearerIsDrawnLater)
{
    int declared = 0;
    for (const Scene& s : show().scenes) {
        SCOPED_TRACE(s.name);
        const auto& solids = s.staging.solids;
        declared += static_cast<int>(solids.size());
        if (solids.size() < 2) continue;
        Animation* a = load(s);
        ASSERT_NE(a, nullptr);
        std::vector<Drawing> drawn(solids.size());
        for (float f : moments(s)) {
            for (std::size_t k = 0; k < solids.size(); ++k)
                draw_only(a, f, [&](int slot) { return contains(solids[k].slots, slot); }, &drawn[k]);
            for (std::size_t p = 0; p < solids.size(); ++p)
                for (std::size_t q = p + 1; q < solids.size(); ++q) {
                    if (!overlap(drawn[p], drawn[q])) continue;
                    const Solid& early = solids[p].slots.front() < solids[q].slots.front() ? solids[p] : solids[q];
                    const Solid& late = &early == &solids[p] ? solids[q] : solids[p];
                    const double far = tracked_point(s, a, early.ground_slot, f, early.ground_point).y;
                    const double near = tracked_point(s, a, late.ground_slot, f, late.ground_point).y;
                    EXPECT_GE(near - far, lane_gap) << "bodies " << p << " and " << q << " meet at frame " << f
                                                    << " with ground lines " << far << " (drawn first) and " << near;
                }
        }
    }
    EXPECT_GE(declared, 6);
}

TEST(KvlGenStaging, AClosedCurtainCoversTheWholeStageAndHidesEverythingBehindIt)
{
    int checked = 0;
    for (const Scene& s : show().scenes)
        for (const Cover& c : s.staging.covers) {
            SCOPED_TRACE(s.name);
            Animation* a = load(s);
            ASSERT_NE(a, nullptr);
            for (const std::string& problem : in_front_of_curtain(s, show_table_slots(show_table()).at(s.index), a, c))
                ADD_FAILURE() << problem;
            Drawing whole, front, curtain;
            for (float f : moments(s)) {
                const double t = scene_time(s, f);
                draw_only(a, f, [](int) { return true; }, &whole);
                draw_only(a, f, [&](int k) { return contains(c.slots, k) || contains(c.keep, k); }, &front);
                draw_only(a, f, [&](int k) { return contains(c.slots, k); }, &curtain);
                const bool closed = std::any_of(c.closed.begin(), c.closed.end(),
                                                [&](const auto& span) { return t >= span.first && t <= span.second; });
                if (!closed) continue;
                ++checked;
                EXPECT_EQ(std::memcmp(whole.bitmap->pixels, front.bitmap->pixels, std::size_t(frame_width) * c.bottom), 0)
                    << "something behind the curtain shows at frame " << f << " (" << t << " s)";
                int gaps = 0, first_x = -1, first_y = -1;
                for (int y = 0; y < c.bottom; ++y)
                    for (int x = 0; x < frame_width; ++x)
                        if (!curtain.at(x, y) && gaps++ == 0) first_x = x, first_y = y;
                EXPECT_EQ(gaps, 0) << "the curtain leaves " << gaps << " pixels open at frame " << f << " (" << t
                                   << " s), the first at " << first_x << "," << first_y;
            }
        }
    EXPECT_GE(checked, 4);
}

TEST(KvlGenStaging, CaptionsLieInsideTheFrameAndNothingCoversThem)
{
    int checked = 0;
    for (const Scene& s : show().scenes)
        for (const Caption& c : s.staging.captions) {
            SCOPED_TRACE(s.name);
            Animation* a = load(s);
            ASSERT_NE(a, nullptr);
            const Picture& pic = s.pictures.at(s.objects[c.slot - 1].name);
            Drawing caption, later;
            for (float f : moments(s)) {
                if (scene_time(s, f) < c.from || a->objects[c.slot].hidden[int(f)]) continue;
                ++checked;
                const double w = pic.img.w, h = pic.img.h;
                for (Vec2 corner : {Vec2{0, 0}, Vec2{w, 0}, Vec2{0, h}, Vec2{w, h}}) {
                    const Vec2 p = tracked_point(s, a, c.slot, f, corner);
                    EXPECT_TRUE(p.x >= caption_margin && p.x <= frame_width - caption_margin && p.y >= caption_margin &&
                                p.y <= frame_height - caption_margin)
                        << "corner at " << p.x << "," << p.y << " at frame " << f;
                }
                draw_only(a, f, [&](int k) { return k == c.slot; }, &caption);
                draw_only(a, f, [&](int k) { return k > c.slot && !curtain(s, k); }, &later);
                EXPECT_FALSE(overlap(caption, later)) << "covered at frame " << f;
            }
        }
    EXPECT_GT(checked, 0);
}

TEST(KvlGenStaging, ScenesSetSomewhereShowNoBlackAndNightFallsOverTheOutdoorScenes)
{
    double last_sky = 1e9;
    int outdoor = 0;
    for (const Scene& s : show().scenes) {
        SCOPED_TRACE(s.name);
        const Setting where = s.staging.setting;
        if (where == Setting::none) continue;
        Animation* a = load(s);
        ASSERT_NE(a, nullptr);
        Drawing d;
        for (float f : {0.5f, s.frame_count / 2.0f, s.frame_count - 1.5f}) {
            draw_only(a, f, [](int) { return true; }, &d);
            long black = 0;
            for (int y = 0; y < frame_height; ++y)
                for (int x = 0; x < frame_width; ++x) {
                    const Rgb c = s.palette.colors[d.at(x, y)];
                    black += c.r + c.g + c.b < 30;
                }
            EXPECT_LT(black, frame_width * frame_height / 100) << "black pixels at frame " << f;
        }
        if (where != Setting::day && where != Setting::dusk && where != Setting::night) continue;
        ++outdoor;
        const Rgb sky = s.palette.colors[0];
        const double light = 0.3 * sky.r + 0.59 * sky.g + 0.11 * sky.b;
        EXPECT_LE(light, last_sky) << "a sky brighter than the one before it";
        last_sky = light;
    }
    EXPECT_GE(outdoor, 4);
}

TEST(KvlGenStaging, EverySceneDrawsWithinThePassBudget)
{
    for (const Scene& s : show().scenes) {
        SCOPED_TRACE(s.name);
        const SceneCost c = scene_cost(s);
        EXPECT_LE(c.estimate_us, pass_budget_us) << "at frame " << c.frame << ": still " << c.still_kpx << ", turned "
                                                 << c.turned_kpx << ", sampled " << c.sampled_kpx << " kpx";
    }
}

TEST(KvlGenStaging, ALimbReachesItsTargetOrComesAsNearAsItCan)
{
    // Limbs of unequal pieces lying any way in their pictures, with the end placed by turning the
    // pieces as the show does.
    const struct { const char* name; Vec2 upper, lower, root, target; int bend; double miss; } cases[] = {
        {"straight pieces, in reach", {0, 40}, {0, 36}, {100, 100}, {150, 130}, 1, 0},
        {"other bend", {0, 40}, {0, 36}, {100, 100}, {150, 130}, -1, 0},
        {"foot set forward in the picture", {0, 33}, {6, 40}, {0, 0}, {-20, 60}, 1, 0},
        {"beyond reach", {0, 40}, {0, 36}, {0, 0}, {0, 100}, 1, 24},
        {"too near", {0, 40}, {0, 20}, {0, 0}, {5, 5}, 1, 20 - length(Vec2{5, 5})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RigLimbTurns t = rig_reach(c.root, c.target, c.upper, c.lower, c.bend);
        const Vec2 middle = c.root + rig_rotate(c.upper, t.upper);
        const Vec2 end = middle + rig_rotate(c.lower, t.upper + t.lower);
        EXPECT_NEAR(length(end - c.target), c.miss, 1e-3);
        EXPECT_LE(std::fabs(t.lower), 128.0);
    }
    const RigLimbTurns one = rig_reach({0, 0}, {30, 50}, {0, 40}, {0, 36}, 1), other = rig_reach({0, 0}, {30, 50}, {0, 40}, {0, 36}, -1);
    EXPECT_NE(std::signbit(one.lower), std::signbit(other.lower)) << "the two bends give the same knee";
}

namespace {

int pixels(const Drawing& d)
{
    int n = 0;
    for (int y = 0; y < frame_height; ++y)
        for (int x = 0; x < frame_width; ++x) n += d.at(x, y) != 0;
    return n;
}

int common(const Drawing& a, const Drawing& b)
{
    int n = 0;
    for (int y = 0; y < frame_height; ++y)
        for (int x = 0; x < frame_width; ++x) n += a.at(x, y) && b.at(x, y);
    return n;
}

// Each face of the scene covered by more than face_cover of its pixels by moving pieces drawn
// after it: one line per face, naming the scene, the first show time, how much, by what, and
// over which show times it happens.
std::vector<std::string> face_problems(const Scene& s, const SceneSlot& slot, Animation* a)
{
    std::vector<std::string> out;
    for (int face : s.staging.faces) {
        const auto moves_after = [&](int k) {
            return k > face && !s.pictures.at(s.objects[k - 1].name).points.count("screen") && !curtain(s, k);
        };
        Drawing head, later, one;
        std::set<int> by;
        int times = 0, most = 0;
        double from = 0, to = 0;
        for (float f : moments(s)) {
            if (a->objects[face].hidden[int(f)]) continue;
            draw_only(a, f, [&](int k) { return k == face; }, &head);
            draw_only(a, f, moves_after, &later);
            const int shown = pixels(head), hid = common(head, later);
            if (shown == 0 || hid <= face_cover * shown) continue;
            const double when = show_time_of_frame(slot, f);
            from = times++ == 0 ? when : from;
            to = when;
            most = std::max(most, 100 * hid / shown);
            for (int k = face + 1; k < a->object_count; ++k) {
                if (!moves_after(k) || by.count(k)) continue;
                draw_only(a, f, [&](int j) { return j == k; }, &one);
                if (common(head, one) > 0.02 * shown) by.insert(k);
            }
        }
        if (times == 0) continue;
        char text[200];
        std::snprintf(text, sizeof text, "%s at show time %.2f s: the face %s is covered by up to %d%% (%d moments to %.2f s) by",
                      s.name.c_str(), from, object_name(s, face).c_str(), most, times, to);
        std::string line = text;
        for (int k : by) line += " " + object_name(s, k);
        out.push_back(line);
    }
    return out;
}

// A scene built in a test, "tiny", packaged alone and loaded as the show loads it.
Animation* load_tiny(const Scene& s)
{
    const std::vector<std::uint8_t> ani = encode_ani(s);
    FixtureEntries files = {{"tiny.ani", Bytes(ani.begin(), ani.end())}};
    for (const auto& [name, pic] : s.pictures) {
        const auto pcx = pcx_encode_picture(pic.img.w, pic.img.h, pic.img.px.data(), pic.img.w, palette_colours(s.palette));
        files.push_back({"tiny/" + name + ".pcx", Bytes(pcx.begin(), pcx.end())});
    }
    open_fixture_package(files);
    return load_animation("tiny.ani");
}

SceneSlot tiny_slot(float length)
{
    static const SceneMusic music{SectionKind::plain, "C", 1, 1, 0, 1, false, 1.0, 1};
    return show_table_slots({{"tiny", nullptr, length, {{0, 0}}, {}, false, music}}).at(0);
}

}  // namespace

TEST(KvlGenStaging, TheCurtainCheckFindsACaptionLeftInFrontOfTheClosingCurtain)
{
    // Two halves close from the sides over 1-2 s; the title, drawn before them, goes behind; the
    // caption, drawn after them, stays in front: only the caption is named, from where they meet.
    const SceneSlot slot = tiny_slot(3);
    SceneBuilder sb(slot, make_palette({{200, 30, 40}, {240, 220, 120}}, {5, 6, 7}));
    sb.picture("half", picture_of({{rounded_box({0, 0}, {200, 300}, 0), mat(0)}}));
    sb.picture("title", picture_of({{rounded_box({0, 0}, {80, 20}, 2), mat(1)}}));
    sb.picture("caption", picture_of({{rounded_box({0, 0}, {60, 10}, 2), mat(1)}}));
    const int title = sb.object("title"), left = sb.object("half"), right = sb.object("half"), caption = sb.object("caption");
    const Cover cover{{left, right}, {}, 600, {{2.2, 3}}};
    Scene s = sb.build([&](Frame& f) {
        const double shut = std::clamp(f.t - 1, 0.0, 1.0);
        f.place(title, {400, 200}, 0);
        f.place(caption, {400, 260}, 0);
        f.place(left, {lerp(-210, 200, shut), 300}, 0);
        f.place(right, {lerp(1010, 600, shut), 300}, 0);
    });
    Animation* a = load_tiny(s);
    ASSERT_NE(a, nullptr);
    const std::vector<std::string> problems = in_front_of_curtain(s, slot, a, cover);
    ASSERT_EQ(problems.size(), 1u);
    SCOPED_TRACE(problems[0]);
    EXPECT_NE(problems[0].find("tiny at show time 1."), std::string::npos);
    EXPECT_NE(problems[0].find("caption (object 4) is in front of the curtain"), std::string::npos);
    animation_free(a);
}

TEST(KvlGenStaging, NoFaceIsHiddenByWhatMovesInFrontOfIt)
{
    const std::vector<SceneSlot> slots = show_table_slots(show_table());
    std::size_t faces = 0;
    for (const Scene& s : show().scenes) {
        if (s.staging.faces.empty()) continue;
        faces += s.staging.faces.size();
        Animation* a = load(s);
        ASSERT_NE(a, nullptr);
        for (const std::string& problem : face_problems(s, slots.at(s.index), a)) ADD_FAILURE() << problem;
    }
    EXPECT_GE(faces, 10u);
}

TEST(KvlGenStaging, TheFaceCheckFindsAnArmAcrossTheFace)
{
    // A person who lifts her near arm across her face from 1 s and holds a sign before it from
    // 2 s: both named, with the time it starts.
    const SceneSlot slot = tiny_slot(3);
    SceneBuilder sb(slot, make_palette({{240, 190, 160}, {200, 200, 210}, {150, 110, 205}, {200, 60, 60}, {100, 100, 100}, {60, 40, 40}}, {5, 6, 7}));
    PersonLook look;
    Person p = add_person(sb, "", look);
    sb.picture("sign", picture_of({{rounded_box({0, 0}, {40, 30}, 2), mat(3)}}));
    const int sign = sb.object("sign");
    Scene s = sb.build([&](Frame& f) {
        PersonPose pose;
        const double lift = std::clamp(f.t - 0.5, 0.0, 1.0);
        pose.ub = -150 * lift;
        pose.fb = -60 * lift;
        pose_person(f, p, {400, 400}, pose);
        f.place(sign, f.where(p.head, "neck") + Vec2{0, f.t < 2 ? 200.0 : -30.0}, 0);
    });
    Animation* a = load_tiny(s);
    ASSERT_NE(a, nullptr);
    const std::vector<std::string> problems = face_problems(s, slot, a);
    ASSERT_EQ(problems.size(), 1u);
    SCOPED_TRACE(problems[0]);
    EXPECT_NE(problems[0].find("tiny at show time 1."), std::string::npos);
    EXPECT_NE(problems[0].find("the face head (object 6) is covered"), std::string::npos);
    EXPECT_NE(problems[0].find("farm (object 8)"), std::string::npos);
    EXPECT_NE(problems[0].find("sign (object 9)"), std::string::npos);
    animation_free(a);
}

TEST(KvlGenStaging, HitsStanceRestsAndSurfacesHoldInEveryScene)
{
    // A ball meets the racket's head and leaves at once, a standing foot stays put, a boot stays
    // on its ski, tips and falling things keep to the surfaces named solid.
    std::size_t hits = 0, stances = 0, rests = 0, surfaces = 0;
    for (const Scene& s : show().scenes) {
        const Staging& st = s.staging;
        if (st.hits.empty() && st.stances.empty() && st.rests.empty() && st.surfaces.empty()) continue;
        hits += st.hits.size();
        stances += st.stances.size();
        rests += st.rests.size();
        surfaces += st.surfaces.size();
        Animation* a = load(s);
        ASSERT_NE(a, nullptr);
        const Watched w = watch(s, a);
        for (const auto& problems : {hit_problems(w), stance_problems(w), rest_problems(w), surface_problems(w)})
            EXPECT_TRUE(problems.empty()) << joined(problems);
    }
    EXPECT_GE(hits, 1u);
    EXPECT_GE(stances, 2u);
    EXPECT_GE(rests, 1u);
    EXPECT_GE(surfaces, 2u);
}

TEST(KvlGenStaging, TheContactChecksFindAMissedHitASlidingFootAFloatingBootAndAFallThrough)
{
    // A small scene that gets each contact wrong: a ball that turns back at a bat by coming to
    // rest, and meets it only once of two hits; a foot that slides while it stands and floats
    // over its board; a stone whose tip sinks into the floor and falls through it, after standing
    // too high while planted.
    const SceneMusic music{SectionKind::plain, "C", 1, 1, 0, 1, false, 1.0, 1};
    const std::vector<SceneEntry> table = {{"tiny", nullptr, 4, {{0, 0}}, {}, false, music}};
    const SceneSlot slot = show_table_slots(table).at(0);
    SceneBuilder sb(slot, make_palette({{10, 20, 30}, {200, 100, 50}}, {5, 6, 7}));
    sb.picture("ball", picture_of({{circle({0, 0}, 8), mat(1)}}));
    sb.picture("bat", picture_of({{rounded_box({0, 0}, {6, 30}, 2), mat(0)}}, {{"head", {0, -20}}}));
    sb.picture("foot", picture_of({{rounded_box({0, 0}, {12, 6}, 2), mat(1)}}, {{"sole", {0, 6}}}));
    sb.picture("board", picture_of({{rounded_box({0, 0}, {60, 4}, 1), mat(0)}}, {{"left", {-60, -4}}, {"right", {60, -4}}}));
    sb.picture("stone", picture_of({{circle({0, 0}, 10), mat(1)}}, {{"tip", {0, 10}}}));
    const int ball = sb.object("ball"), bat = sb.object("bat"), foot = sb.object("foot"), board = sb.object("board"),
              stone = sb.object("stone");
    const Vec2 head = sb.picture("bat").point("head");
    Staging& st = sb.staging();
    st.hits.push_back({{ball}, bat, head, {1.0, 2.0}});
    st.stances.push_back({foot, sb.picture("foot").point("sole"), {{1.0, 2.0}}});
    st.rests.push_back({foot, sb.picture("foot").point("sole"), board, sb.picture("board").point("left"),
                        sb.picture("board").point("right"), {}});
    st.surfaces.push_back({"floor", {0, 500}, {800, 500}, {stone}, {{stone, sb.picture("stone").point("tip"), {{0, 0.5}}}}});
    Scene s = sb.build([&](Frame& f) {
        const double t = f.t;
        f.place(bat, {100, 300}, 0);
        f.place(ball, {100 + 200 * std::fabs(t - 2), 280 - 60 * std::fabs(t - 2)}, 0);
        f.place(foot, {300 + 10 * t, 200}, 0, "sole");
        f.place(board, {330, 260}, 0);
        f.place(stone, {600, 300 + 70 * t}, 0);
    });
    Animation* a = load_tiny(s);
    ASSERT_NE(a, nullptr);
    const Watched w{s, a, slot};
    const struct { const char* check; std::vector<std::string> problems; std::vector<std::string> words; } cases[] = {
        {"hit", hit_problems(w), {"tiny at show time 1.00 s", "px from the head of bat (object 2)", "rests at bat"}},
        {"stance", stance_problems(w), {"tiny at show time 1.", "foot (object 3) slides"}},
        {"rest", rest_problems(w), {"tiny at show time 0.00 s", "foot (object 3) is 56.0 px off board (object 4)"}},
        {"surface", surface_problems(w), {"tip of stone (object 5) is", "px into the floor", "planted tip of stone (object 5)",
                                          "stone (object 5) falls"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        const std::string text = joined(c.problems);
        for (const std::string& word : c.words) EXPECT_NE(text.find(word), std::string::npos) << word << " not in:\n" << text;
    }
    animation_free(a);
}
