// test_kvl_gen.cpp -- the generated show media: the package loads through the show's own code,
// pictures decode to what was drawn, scenes meet the art floor, figures hold together at their
// joints, motion stays close to what the spline shows, and the schedule arithmetic agrees.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/animation.h"
#include "anim/track.h"
#include "driver/schedule.h"
#include "fixtures.h"
#include "image/pcx.h"
#include "image/rotate.h"
#include "media.h"
#include "package/pack.h"
#include "package/package.h"
#include "palette.h"
#include "pcx_write.h"
#include "scene.h"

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
        Bytes package;
        EXPECT_TRUE(pack_bytes(package_files(scenes), &package, &error)) << error;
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
// marker at that point with the show's own rotation and looking for it in the work square.
bool screen_point(const AnimObject& o, const Picture& pic, Vec2 point, int j, Vec2* out)
{
    const int s = o.sprite->width;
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
    for (const Scene& s : show().scenes) {
        SCOPED_TRACE(s.name);
        Animation* a = load(s);
        ASSERT_NE(a, nullptr);
        EXPECT_GE(a->frame_count, 48);
        EXPECT_GT(a->frame_count, show_largest_scheduled_frame(s.index));
        EXPECT_GE(a->object_count - 1, 6);
        EXPECT_LE(a->object_count - 1, 20);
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

TEST(KvlGen, EachSceneHasItsOwnRichPaletteWithBlackAtZero)
{
    std::set<std::vector<std::uint8_t>> seen;
    for (const Scene& s : show().scenes) {
        SCOPED_TRACE(s.name);
        EXPECT_GE(distinct_colours(s.palette), 64);
        EXPECT_EQ(s.palette.colors[0].r + s.palette.colors[0].g + s.palette.colors[0].b, 0);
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

TEST(KvlGen, JointedPiecesMeetAtTheirJointsOnScreen)
{
    // Both pieces of every joint are turned by the show's own rotation in every frame where both
    // are drawn; the two joint points must land on the same spot, within what two truncated
    // positions and the rotation's fixed-point sampling (up to about 1.5 px each) allow.
    for (const Scene& s : show().scenes) {
        SCOPED_TRACE(s.name);
        Animation* a = load(s);
        ASSERT_NE(a, nullptr);
        ASSERT_FALSE(s.joints.empty() && !s.figures.empty());
        for (const Joint& jt : s.joints) {
            const AnimObject& parent = a->objects[jt.parent_slot];
            const AnimObject& child = a->objects[jt.child_slot];
            const Picture& ppic = s.pictures.at(s.objects[jt.parent_slot - 1].name);
            const Picture& cpic = s.pictures.at(s.objects[jt.child_slot - 1].name);
            for (int j = 0; j < a->frame_count; ++j) {
                if (parent.hidden[j] || child.hidden[j]) continue;
                Vec2 p, c;
                if (!screen_point(parent, ppic, jt.parent_point, j, &p) || !screen_point(child, cpic, jt.child_point, j, &c))
                    continue;
                EXPECT_LT(length(p - c), 5.0) << "slots " << jt.parent_slot << "-" << jt.child_slot << " frame " << j;
            }
        }
    }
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
                track_eval(&a->objects[k].track, j + 0.5f, &x, &y, &angle, nullptr);
                EXPECT_LT(std::fabs(x - want.mid_x[j]), 24.0f) << "object " << k << " frame " << j;
                EXPECT_LT(std::fabs(y - want.mid_y[j]), 24.0f) << "object " << k << " frame " << j;
                EXPECT_LT(std::fabs(angle - want.mid_angle[j]), 16.0f) << "object " << k << " frame " << j;
            }
        }
    }
}

TEST(KvlGen, FramesAreSampledAtTheShowTimesTheScheduleGivesThem)
{
    for (const Scene& s : show().scenes) {
        SCOPED_TRACE(s.name);
        Animation* a = load(s);
        ASSERT_NE(a, nullptr);
        for (int j = 0; j < a->frame_count; ++j) {
            const double t = show_time_of_frame(s.index, j, a->frame_count);
            const int row = schedule_find_row(static_cast<float>(t));
            ASSERT_GE(row, 0) << j;
            EXPECT_EQ(show_schedule[row].animation, s.index) << j;
            EXPECT_NEAR(schedule_frame(row, static_cast<float>(t), a), j, 0.01) << j;
        }
        EXPECT_DOUBLE_EQ(show_scene_start(s.index), show_time_of_frame(s.index, 0, a->frame_count));
    }
}

TEST(KvlGen, BuildingTheScenesTwiceGivesTheSameBytes)
{
    const auto again = package_files(build_all_scenes());
    const auto first = package_files(show().scenes);
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t k = 0; k < first.size(); ++k) {
        EXPECT_EQ(again[k].name, first[k].name);
        EXPECT_TRUE(again[k].data == first[k].data) << first[k].name;
    }
}
