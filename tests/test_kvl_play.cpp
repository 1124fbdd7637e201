// test_kvl_play.cpp -- kvl-play's parts without a window: a moment shown as a still shows it,
// scenes by name and their changes, and the watch on the package file.
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "display/display_memory.h"
#include "show/pass_run.h"
#include "fixtures.h"
#include "timeline.h"
#include "watch.h"

namespace {

// The frame, and the show's palette and the display's, as the passes left them.
struct Shown {
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> palettes;
};

Shown shown(const ShowState& show)
{
    Shown s;
    s.pixels.assign(show.frame->pixels, show.frame->pixels + display_width * display_height);
    for (const Palette* p : {&show.palette, &display_memory_record().palette}) {
        const auto* c = reinterpret_cast<const std::uint8_t*>(p->colors);
        s.palettes.insert(s.palettes.end(), c, c + sizeof(Palette));
    }
    return s;
}

}  // namespace

// Whatever the preview showed before, a moment comes out as a still of it (every pass from 0)
// shows it: inside and after each fade window, where the palette is what the last fade pass left,
// at scene changes and just before them, and at the end.
TEST(KvlPlay, AMomentShowsExactlyAsAStillOfItShowsIt)
{
    const std::string path = open_fixture_package(show_entries());
    static ShowState show;   // kept to the end, as the show keeps its animations
    ShowSettings settings;
    settings.package = path.c_str();
    ShowError error;
    ASSERT_EQ(show_open(&show, settings, &error), 1) << error.message;
    ASSERT_EQ(show_open_display(&show, DisplaySettings{}, &error), 1) << error.message;

    const float times[] = {1.0f, 2.5f, 18.99f, 19.0f, 96.5f, 163.0f, 164.5f, 166.25f, show_end_time};
    const float before[] = {165.5f, 0.5f};
    for (const float t : times) {
        SCOPED_TRACE(t);
        PassRun run;
        pass_run_start(&run, &show, still_pass_rate, false);
        pass_run_to(&run, t);
        const Shown still = shown(show);
        for (const float b : before) {
            pass_run_show_at(&show, b);
            pass_run_show_at(&show, t);
            const Shown preview = shown(show);
            EXPECT_TRUE(preview.palettes == still.palettes) << "palette, after " << b;
            EXPECT_TRUE(preview.pixels == still.pixels) << "frame, after " << b;
        }
    }
    show_close(&show);
}

TEST(KvlPlay, ScenesByNameAndTheirChanges)
{
    const RunningOrder order = running_order_builtin();
    const struct { const char* name; int scene; } names[] = {
        {"baba4", 5}, {"baba4.ani", 5}, {"BABA4.Ani", 5}, {"fanclub", 0}, {"roruve.ani", 11},
        {"baba4.an", -1}, {"baba", -1}, {"", -1}, {".ani", -1},
    };
    for (const auto& c : names)
        EXPECT_EQ(timeline_scene_by_name(order, c.name), c.scene) << c.name;
    EXPECT_EQ(timeline_scene_names(order),
              "fanclub buchty baba1 baba2 baba3 baba4 baba56 nugeta baba7 formule konec roruve");

    // The scenes begin at 0 19 33 55 73 89 104 118 130 142 150 164.
    const struct { double t, next, previous; } changes[] = {
        {0.0, 19.0, 0.0},     {18.999, 19.0, 0.0},  {19.0, 33.0, 0.0},   {19.4, 33.0, 0.0},
        {19.6, 33.0, 19.0},   {96.5, 104.0, 89.0},  {104.0, 118.0, 89.0}, {163.9, 164.0, 150.0},
        {164.0, -1.0, 150.0}, {169.95, -1.0, 164.0},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(timeline_next_change(order, c.t), c.next);
        EXPECT_EQ(timeline_previous_change(order, c.t, 0.5), c.previous);
        EXPECT_EQ(timeline_scene_at(order, c.t), order.rows[running_order_find_row(order, float(c.t))].animation);
    }
    EXPECT_EQ(timeline_snap(order, 96.4999), 96.5);
    EXPECT_EQ(timeline_snap(order, -1.0), 0.0);
    EXPECT_EQ(timeline_snap(order, 170.0), double(show_end_time));
}

// A package's own order: an animation back in a later scene is found by name at its first scene
// and counted as a scene each time; times stop at the show's end, within the last scene.
TEST(KvlPlay, ScenesOfAPackagesOwnOrder)
{
    RunningOrder order;
    order.animations = {"intro.ani", "dance.ani"};
    order.rows = {{0.0f, 0, 0.0f}, {10.0f, 1, 0.0f}, {20.0f, 0, 5.0f}, {30.0f, 1, 0.0f}, {40.0f, running_order_none, 0.0f}};
    order.end = 35.5f;
    ASSERT_TRUE(running_order_problems(order).empty());
    EXPECT_EQ(timeline_scene_by_name(order, "dance"), 1);
    EXPECT_EQ(timeline_scene_names(order), "intro dance");
    const struct { double t; int scene; double next, previous; } cases[] = {
        {5.0, 0, 10.0, 0.0}, {15.0, 1, 20.0, 10.0}, {25.0, 2, 30.0, 20.0}, {35.0, 3, -1.0, 30.0}, {39.0, 3, -1.0, 30.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(timeline_scene_at(order, c.t), c.scene);
        EXPECT_EQ(timeline_next_change(order, c.t), c.next);
        EXPECT_EQ(timeline_previous_change(order, c.t, 0.5), c.previous);
    }
    EXPECT_EQ(timeline_snap(order, 40.0), 35.5);
}

// Written in place, replaced by a rename, removed: each is seen; other files of the folder are not.
TEST(KvlPlay, WatchSeesItsFileRewrittenReplacedOrRemoved)
{
    const std::filesystem::path dir = fixture_path("watched");
    std::filesystem::create_directory(dir);
    const std::string file = (dir / "show.dat").string();
    write_file(file, Bytes(10, 1));
    FileWatch watch;
    std::string error;
    ASSERT_EQ(file_watch_start(&watch, file, &error), 1) << error;
    EXPECT_EQ(file_watch_changed(&watch), 0);

    const struct { const char* name; std::function<void()> act; int seen; } steps[] = {
        {"another file written", [&] { write_file((dir / "other.dat").string(), Bytes(3, 2)); }, 0},
        {"another file renamed", [&] { std::filesystem::rename(dir / "other.dat", dir / "else.dat"); }, 0},
        {"written in place", [&] { write_file(file, Bytes(20, 3)); }, 1},
        {"replaced by a rename", [&] {
             write_file((dir / "show.dat.tmp").string(), Bytes(30, 4));
             std::filesystem::rename(dir / "show.dat.tmp", file);
         }, 1},
        {"nothing", [] {}, 0},
        {"removed", [&] { std::filesystem::remove(file); }, 1},
        {"made again", [&] { write_file(file, Bytes(5, 5)); }, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(file_watch_changed(&watch), s.seen);
        EXPECT_EQ(file_watch_changed(&watch), 0) << "the events were taken";
    }
    file_watch_stop(&watch);
    EXPECT_EQ(file_watch_changed(&watch), 0);
    std::filesystem::remove_all(dir);

    FileWatch nowhere;
    EXPECT_EQ(file_watch_start(&nowhere, (dir / "gone" / "show.dat").string(), &error), 0);
    EXPECT_NE(error.find("Can't watch"), std::string::npos) << error;
}
