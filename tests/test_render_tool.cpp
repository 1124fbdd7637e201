// test_render_tool.cpp -- kvl-render against the show's own passes on a small generated show:
// stills across every schedule row, scene change and fade window, the live pass, frames, video,
// single animations and pictures, the sheet, and the refusals.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "anim/render.h"
#include "display/display_memory.h"
#include "fixtures.h"
#include "show/show.h"
#include "helpers/need_program.h"

namespace {

const std::string tool = std::string(KVL_BIN_DIR) + "/kvl-render";

// ---- running the tool -------------------------------------------------------------------------

struct RunResult {
    int         status = -1;
    std::string out, err;
};

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs kvl-render with args; path_env, when given, replaces PATH for the run.
RunResult run_tool(const std::vector<std::string>& args, const char* path_env = nullptr)
{
    const std::string out = fixture_path("out.txt"), err = fixture_path("err.txt");
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
            _exit(127);
        if (path_env)
            setenv("PATH", path_env, 1);
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(out), read_text(err)};
    unlink(out.c_str());
    unlink(err.c_str());
    return r;
}

std::string format_time(float t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(t));
    return text;
}

// ---- reading PNG files with libpng --------------------------------------------------------------

struct Png {
    int                       width = 0, height = 0, color_type = -1, bit_depth = 0;
    std::vector<PaletteEntry> palette;   // PLTE, as stored
    std::vector<std::uint8_t> pixels;    // rows without gaps, channels bytes per pixel
};

bool read_png(const std::string& path, Png* png_out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_out->width = static_cast<int>(png_get_image_width(png, info));
    png_out->height = static_cast<int>(png_get_image_height(png, info));
    png_out->color_type = png_get_color_type(png, info);
    png_out->bit_depth = png_get_bit_depth(png, info);
    png_colorp colors = nullptr;
    int count = 0;
    png_out->palette.clear();
    if (png_get_PLTE(png, info, &colors, &count) & PNG_INFO_PLTE)
        for (int k = 0; k < count; ++k)
            png_out->palette.push_back({colors[k].red, colors[k].green, colors[k].blue, 0});
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    png_bytepp rows = png_get_rows(png, info);
    png_out->pixels.resize(row_bytes * png_out->height);
    for (int y = 0; y < png_out->height; ++y)
        std::memcpy(&png_out->pixels[y * row_bytes], rows[y], row_bytes);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

Png must_read_png(const std::string& path)
{
    Png p;
    EXPECT_TRUE(read_png(path, &p)) << path;
    return p;
}

// ---- the small show ------------------------------------------------------------------------------

// The small show's package, written once per test process.
const std::string& fixture_package()
{
    static const std::string path = [] {
        const std::string p = fixture_path("show.dat");
        write_file(p, package_bytes(show_entries()));
        return p;
    }();
    return path;
}

// The same show loaded in this process, for drawing what the tool should have drawn.
ShowState& loaded_show()
{
    static ShowState show;
    static bool loaded = false;
    if (!loaded) {
        ShowError error;
        EXPECT_EQ(show_load(&show, fixture_package().c_str(), &error), 1) << error.message;
        loaded = true;
    }
    return show;
}

// The live show's display in this process: the memory display over the show's frame.
void open_live_display(ShowState* show)
{
    if (!show->frame)
        show->frame = bitmap_create(display_width, display_height, nullptr);
    ShowError error;
    ASSERT_EQ(show_open_display(show, DisplaySettings{}, &error), 1) << error.message;
}

float grid_time(long k, double rate)
{
    return static_cast<float>(k / rate);
}

// Runs the live passes of a show whose machine draws `rate` frames a second, up to and including
// the pass at t (which need not lie on the grid).
void live_passes_to(ShowState* show, float t, double rate = 60.0)
{
    show->row = 0;
    show->drawn = nullptr;
    long k = 0;
    for (; grid_time(k, rate) < t; ++k)
        show_pass(show, grid_time(k, rate));
    show_pass(show, t);
}

// The palette on the display.
std::vector<PaletteEntry> back_palette()
{
    const PaletteEntry* c = display_memory_record().palette.colors;
    return std::vector<PaletteEntry>(c, c + 256);
}

// The animation's palette with every component times factor, truncated.
std::vector<PaletteEntry> scaled_palette(const Animation* a, float factor)
{
    std::vector<PaletteEntry> p;
    for (const PaletteEntry& c : a->palette.colors)
        p.push_back({std::uint8_t(c.red * double(factor)), std::uint8_t(c.green * double(factor)),
                     std::uint8_t(c.blue * double(factor)), 0});
    return p;
}

bool same_colors(const std::vector<PaletteEntry>& a, const std::vector<PaletteEntry>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k].red != b[k].red || a[k].green != b[k].green || a[k].blue != b[k].blue) return false;
    return true;
}

// Expects the file to be an 800x600 indexed PNG with exactly these indices and these colours.
void expect_indexed_png(const std::string& path, const std::uint8_t* pixels,
                        const std::vector<PaletteEntry>& palette)
{
    const Png png = must_read_png(path);
    ASSERT_EQ(png.color_type, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(png.bit_depth, 8);
    ASSERT_EQ(png.width, display_width);
    ASSERT_EQ(png.height, display_height);
    ASSERT_EQ(png.palette.size(), 256u);
    EXPECT_TRUE(same_colors(png.palette, palette)) << "palette differs";
    EXPECT_EQ(0, std::memcmp(png.pixels.data(), pixels, png.pixels.size())) << "pixels differ";
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> folder_names(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string fresh_folder(const char* stem)
{
    const std::string dir = fixture_path(stem);
    EXPECT_EQ(mkdir(dir.c_str(), 0777), 0);
    return dir;
}

// ---- the expected still at a show time ----------------------------------------------------------

// The fade factors as the four windows compute them, and the time of the last 60-a-second pass
// before a window's end, whose factor the palette keeps after the window.
float opening(float t) { return static_cast<float>(double(t) * 0.5); }
float konec_out(float t) { return static_cast<float>((164.0 - double(t)) * 0.5); }
float roruve_in(float t) { return static_cast<float>(double(t) - 164.0); }
float roruve_out(float t) { return static_cast<float>(170.0 - double(t)); }
float last_pass_below(float t)
{
    long k = static_cast<long>(double(t) * 60.0) + 1;
    while (grid_time(k, 60.0) >= t) --k;
    return grid_time(k, 60.0);
}

// A still the show displays at t, with the palette factor it has there.
struct StillCase {
    float t;
    float factor;
};

// What the schedule table says of time t, read straight from it: the row that holds t, whose
// animation runs linearly from the row's frame to the next row's (the same animation) or to the
// small show's frame count (another animation).
struct ScheduledStill {
    int    animation;
    double row_start, row_end;
    float  frame_start, frame_end;
};

ScheduledStill scheduled(float t)
{
    int r = 0;
    while (r + 2 < schedule_row_count && show_schedule[r + 1].time <= t) ++r;
    const ScheduleEntry& row = show_schedule[r];
    const ScheduleEntry& next = show_schedule[r + 1];
    return {row.animation, row.time, next.time, row.frame,
            next.animation == row.animation ? next.frame : float(show_frames)};
}

float expected_frame(float t, const ScheduledStill& s)
{
    const float p = static_cast<float>((double(t) - s.row_start) / (s.row_end - s.row_start));
    return static_cast<float>(s.frame_start + (double(s.frame_end) - s.frame_start) * p);
}

void check_stills(const std::vector<StillCase>& cases)
{
    ShowState& show = loaded_show();
    Bitmap* expected = bitmap_create(display_width, display_height, nullptr);
    for (const StillCase& c : cases) {
        SCOPED_TRACE("t = " + format_time(c.t));
        const ScheduledStill s = scheduled(c.t);
        const std::string out = fixture_path("still.png");
        const RunResult r = run_tool({"still", format_time(c.t), out, "--package", fixture_package()});
        ASSERT_EQ(r.status, 0) << r.err;
        std::memset(expected->pixels, 0, std::size_t(display_width) * display_height);
        draw_animation(show.animations[s.animation], expected, expected_frame(c.t, s));
        expect_indexed_png(out, expected->pixels, scaled_palette(show.animations[s.animation], c.factor));
        unlink(out.c_str());
    }
    bitmap_free(expected);
}

// How many colour values of the sheet's 400x300 tile at (ox, oy) are not the mean of their 2x2
// block of the 800x600 frame, whose indices are read through palette.
int tile_differences(const Png& sheet, int ox, int oy, const std::uint8_t* frame,
                     const std::vector<PaletteEntry>& palette)
{
    int differing = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int d = 0; d < 4; ++d) {
                    const PaletteEntry& e = palette[frame[(2 * y + d / 2) * 800 + 2 * x + d % 2]];
                    sum += c == 0 ? e.red : c == 1 ? e.green : e.blue;
                }
                differing += sheet.pixels[(std::size_t(oy + y) * sheet.width + ox + x) * 3 + c] != (sum + 2) / 4;
            }
    return differing;
}

// The line the decoder prints for a picture of the small show.
std::string decoder_line(const ShowPicture& p)
{
    return p.name + "(" + std::to_string(p.width) + "," + std::to_string(p.height) + ")\n";
}

const float fanclub_kept = opening(last_pass_below(2.0f));     // after the opening fade-in
const float roruve_kept = roruve_in(last_pass_below(165.0f));  // after the last fade-in

}  // namespace

TEST(RenderTool, StillsOfTheOpeningScene)
{
    // Inside the opening window the factor follows t; after it the palette keeps the factor of
    // the last pass before 2 s, slightly below 1, until the next scene change.
    check_stills({
        {0.0f, opening(0.0f)},
        {1.0f, 0.5f},
        {1.2345f, opening(1.2345f)},
        {last_pass_below(2.0f), fanclub_kept},
        {2.0f, fanclub_kept},
        {5.5f, fanclub_kept},
        {11.0f, fanclub_kept},
        {15.0f, fanclub_kept},
    });
}

TEST(RenderTool, StillsAtEveryRowAndSceneChangeOfTheMiddle)
{
    // Each row of the middle scenes at its start (the scene changes among them) and at its middle.
    std::vector<StillCase> cases;
    for (int r = 0; show_schedule[r].time < 150.0f; ++r)
        if (show_schedule[r].time >= 19.0f) {
            cases.push_back({show_schedule[r].time, 1.0f});
            cases.push_back({(show_schedule[r].time + show_schedule[r + 1].time) / 2, 1.0f});
        }
    ASSERT_EQ(cases.size(), 38u);
    check_stills(cases);
}

TEST(RenderTool, StillsOfTheClosingScenesAndTheirFades)
{
    const float before_164 = last_pass_below(164.0f);
    check_stills({
        {150.0f, 1.0f},
        {151.5f, 1.0f},
        {153.0f, 1.0f},
        {158.5f, 1.0f},
        {162.0f, 1.0f},   // the window opens only above 162
        {162.5f, konec_out(162.5f)},
        {163.0f, 0.5f},
        {163.01f, konec_out(163.01f)},
        {before_164, konec_out(before_164)},
        {164.0f, 0.0f},   // loaded black at the scene change
        {164.5f, 0.5f},
        {165.0f, roruve_kept},
        {167.5f, roruve_kept},
        {169.0f, roruve_kept},
        {169.5f, 0.5f},
        {169.95f, roruve_out(169.95f)},
    });
}

TEST(RenderTool, StillEqualsTheLivePassesAndSkippingUnshownDrawsChangesNothing)
{
    ShowState& show = loaded_show();
    open_live_display(&show);
    for (const float t : {1.0f, 26.0f, 100.0f, 163.5f, 164.25f, 169.95f}) {
        SCOPED_TRACE("t = " + format_time(t));
        live_passes_to(&show, t);
        const std::string fast = fixture_path("fast.png"), every = fixture_path("every.png");
        RunResult r = run_tool({"--package", fixture_package(), "still", format_time(t), fast});
        ASSERT_EQ(r.status, 0) << r.err;
        r = run_tool({"still", format_time(t), every, "--draw-every-pass", "--package=" + fixture_package()});
        ASSERT_EQ(r.status, 0) << r.err;
        expect_indexed_png(fast, show.frame->pixels, back_palette());
        EXPECT_EQ(read_text(fast), read_text(every)) << "drawing every pass changed the still";
        unlink(fast.c_str());
        unlink(every.c_str());
    }
    show_close(&show);
}

TEST(RenderTool, FramesAreTheLivePassesAtTheirRateNumberedFromZero)
{
    // 10 passes a second from 162.8 to 164.3 s: the closing fade-out, the scene change at 164
    // and the fade-in after it.
    ShowState& show = loaded_show();
    open_live_display(&show);
    const std::string dir = fresh_folder("frames");
    const RunResult r = run_tool({"frames", dir, "--fps", "10", "--from", "162.8", "--to", "164.3",
                                  "--package", fixture_package()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expected_names;
    for (int n = 0; n < 16; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%05d.png", n);
        expected_names.push_back(name);
    }
    ASSERT_EQ(folder_names(dir), expected_names);
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE(expected_names[n]);
        live_passes_to(&show, grid_time(1628 + n, 10.0), 10.0);
        expect_indexed_png(dir + "/" + expected_names[n], show.frame->pixels, back_palette());
        unlink((dir + "/" + expected_names[n]).c_str());
    }
    rmdir(dir.c_str());
    show_close(&show);
}

TEST(RenderTool, FramesByDefaultStartAtZeroAtSixtyASecond)
{
    const std::string dir = fixture_path("frames-new");   // made by the tool
    const RunResult r = run_tool({"frames", dir, "--to", "0.05", "--package", fixture_package()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> names = folder_names(dir);
    ASSERT_EQ(names, (std::vector<std::string>{"frame_00000.png", "frame_00001.png", "frame_00002.png",
                                               "frame_00003.png"}));
    // The opening fade: each pass loads factor t / 2, from black at 0.
    const Animation* fanclub = loaded_show().animations[0];
    for (int n = 0; n < 4; ++n) {
        const Png png = must_read_png(dir + "/" + names[n]);
        EXPECT_TRUE(same_colors(png.palette, scaled_palette(fanclub, opening(grid_time(n, 60.0))))) << n;
        unlink((dir + "/" + names[n]).c_str());
    }
    rmdir(dir.c_str());
}

TEST(RenderTool, AnimDrawsOneAnimationAloneWithItsOwnPalette)
{
    ShowState& show = loaded_show();
    const std::string out = fixture_path("anim.png");
    const RunResult r = run_tool({"anim", "BABA4.ANI", "19.46", out, "--package", fixture_package()});
    ASSERT_EQ(r.status, 0) << r.err;
    Bitmap* expected = bitmap_create(display_width, display_height, nullptr);
    draw_animation(show.animations[5], expected, 19.46f);
    expect_indexed_png(out, expected->pixels, scaled_palette(show.animations[5], 1.0f));
    bitmap_free(expected);
    unlink(out.c_str());
}

TEST(RenderTool, PictureDecodesOneEntryWithTheColoursItCarries)
{
    const std::string out = fixture_path("picture.png");
    const ShowPicture p = show_picture(3, 1);
    const RunResult r = run_tool({"picture", p.name, out, "--package", fixture_package()});
    ASSERT_EQ(r.status, 0) << r.err;
    const Png png = must_read_png(out);
    ASSERT_EQ(png.color_type, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(png.width, p.width);
    ASSERT_EQ(png.height, p.height);
    EXPECT_EQ(png.pixels, banded_pixels(p.width, p.height, p.tint));
    const Bytes pal = tinted_palette(p.tint);
    ASSERT_EQ(png.palette.size(), 256u);
    for (int k = 0; k < 256; ++k) {
        ASSERT_EQ(png.palette[k].red, pal[3 * k]) << k;
        ASSERT_EQ(png.palette[k].green, pal[3 * k + 1]) << k;
        ASSERT_EQ(png.palette[k].blue, pal[3 * k + 2]) << k;
    }
    unlink(out.c_str());
}

TEST(RenderTool, SheetHoldsTheMiddleOfEachSceneInOrderWithItsLabel)
{
    ShowState& show = loaded_show();
    open_live_display(&show);
    const std::string out = fixture_path("sheet.png");
    const RunResult r = run_tool({"sheet", out, "--package", fixture_package()});
    ASSERT_EQ(r.status, 0) << r.err;
    const Png png = must_read_png(out);
    ASSERT_EQ(png.color_type, PNG_COLOR_TYPE_RGB);
    // Four columns of half-size stills, gaps of 8 and a 26-pixel label strip under each.
    ASSERT_EQ(png.width, 4 * 400 + 5 * 8);
    ASSERT_EQ(png.height, 3 * (300 + 26) + 4 * 8);
    const float middles[12] = {9.5f, 26.0f, 44.0f, 64.0f, 81.0f, 96.5f, 111.0f, 124.0f, 136.0f, 146.0f, 157.0f, 167.0f};
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE(n);
        live_passes_to(&show, middles[n]);
        const std::vector<PaletteEntry> pal = back_palette();
        const int ox = 8 + (n % 4) * 408, oy = 8 + (n / 4) * (300 + 26 + 8);
        EXPECT_EQ(tile_differences(png, ox, oy, show.frame->pixels, pal), 0);
        int label_pixels = 0;
        for (int y = oy + 300; y < oy + 326; ++y)
            for (int x = ox; x < ox + 400; ++x)
                label_pixels += png.pixels[(std::size_t(y) * png.width + x) * 3] == 235;
        EXPECT_GT(label_pixels, 100) << "no label under the still";
    }
    unlink(out.c_str());
    show_close(&show);
}

TEST(RenderTool, SheetOfGivenTimesHoldsWhatStillDrawsAtEach)
{
    // In the order given, a later time first and one off the pass grid.
    const std::vector<std::string> times = {"164.25", "20.01"};
    const std::string out = fixture_path("times.png");
    const RunResult r = run_tool({"sheet", out, times[0], times[1], "--package", fixture_package()});
    ASSERT_EQ(r.status, 0) << r.err;
    const Png png = must_read_png(out);
    ASSERT_EQ(png.color_type, PNG_COLOR_TYPE_RGB);
    ASSERT_EQ(png.width, 2 * 400 + 3 * 8);
    ASSERT_EQ(png.height, 300 + 26 + 2 * 8);
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(times[n]);
        const std::string still = fixture_path("still.png");
        ASSERT_EQ(run_tool({"still", times[n], still, "--package", fixture_package()}).status, 0);
        const Png frame = must_read_png(still);
        EXPECT_EQ(tile_differences(png, 8 + n * 408, 8, frame.pixels.data(), frame.palette), 0);
        unlink(still.c_str());
    }
    unlink(out.c_str());
}

// Writes 8 seconds of a tone as an MP3 soundtrack; false when ffmpeg could not.
bool make_music(const std::string& path)
{
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i sine=frequency=440:duration=8 "
                                "-c:a libmp3lame -b:a 96k " + path;
    return std::system(command.c_str()) == 0;
}

TEST(RenderTool, VideoOfAShortRangeHasBothStreamsAndItsLength)
{
    const std::string dir = fresh_folder("video");
    NEED_PROGRAMS("ffmpeg ffprobe");
    const std::string music = dir + "/music.mp3", out = dir + "/show.mp4";
    ASSERT_TRUE(make_music(music));
    // 30 a second from 1 to 3 s: 61 frames, 61/30 s.
    const RunResult r = run_tool({"video", out, "--from", "1", "--to", "3", "--package", fixture_package(),
                                  "--music", music});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(folder_names(dir), (std::vector<std::string>{"music.mp3", "show.mp4"})) << "temporary file left";
    const std::string probe_out = dir + "/probe.txt";
    const std::string probe = "ffprobe -v error -count_frames -show_entries stream=codec_type,codec_name,"
                              "nb_read_frames,width,height,pix_fmt:format=duration -of default=nw=1 " + out +
                              " >" + probe_out;
    ASSERT_EQ(std::system(probe.c_str()), 0);
    const std::string info = read_text(probe_out);
    EXPECT_NE(info.find("codec_name=h264"), std::string::npos) << info;
    EXPECT_NE(info.find("codec_name=aac"), std::string::npos) << info;
    EXPECT_NE(info.find("nb_read_frames=61\n"), std::string::npos) << info;
    EXPECT_NE(info.find("width=800"), std::string::npos) << info;
    EXPECT_NE(info.find("pix_fmt=yuv420p"), std::string::npos) << info;
    std::size_t streams = 0;
    for (std::size_t at = info.find("codec_type="); at != std::string::npos; at = info.find("codec_type=", at + 1))
        ++streams;
    EXPECT_EQ(streams, 2u) << info;
    const std::size_t d = info.find("duration=");
    ASSERT_NE(d, std::string::npos) << info;
    EXPECT_NEAR(std::atof(info.c_str() + d + 9), 61.0 / 30.0, 0.06) << info;
    for (const std::string& name : folder_names(dir)) unlink((dir + "/" + name).c_str());
    rmdir(dir.c_str());
}

// Mean absolute difference per colour value between an RGB frame and an indexed one.
double mean_difference(const std::uint8_t* rgb, const std::vector<std::uint8_t>& pixels,
                       const std::vector<PaletteEntry>& palette)
{
    double sum = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const PaletteEntry& c = palette[pixels[i]];
        sum += std::abs(rgb[3 * i] - c.red) + std::abs(rgb[3 * i + 1] - c.green) + std::abs(rgb[3 * i + 2] - c.blue);
    }
    return sum / double(3 * pixels.size());
}

TEST(RenderTool, VideoFramesShowWhatTheLivePassesDrawInOrder)
{
    // 10 frames a second from 162.8 to 164.3 s, drawn on several threads: the closing fade-out,
    // the dark scene change at 164 and the fade-in, so that every frame's palette differs from
    // its neighbours'. Each decoded frame must match its own pass within the encoding's loss,
    // and match it better than the passes next to it.
    NEED_PROGRAMS("ffmpeg");
    const std::string dir = fresh_folder("videoframes");
    const std::string music = dir + "/music.mp3", out = dir + "/show.mp4", raw = dir + "/frames.rgb";
    ASSERT_TRUE(make_music(music));
    const RunResult r = run_tool({"video", out, "--fps", "10", "--from", "162.8", "--to", "164.3",
                                  "--package", fixture_package(), "--music", music});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string decode = "ffmpeg -nostdin -v error -i " + out + " -f rawvideo -pix_fmt rgb24 " + raw;
    ASSERT_EQ(std::system(decode.c_str()), 0);
    const std::string frames = read_text(raw);
    const std::size_t frame_size = std::size_t(display_width) * display_height * 3;
    ASSERT_EQ(frames.size(), 16 * frame_size);

    ShowState& show = loaded_show();
    open_live_display(&show);
    struct Pass {
        std::vector<std::uint8_t> pixels;
        std::vector<PaletteEntry> palette;
    };
    std::vector<Pass> passes;
    for (int n = 0; n < 16; ++n) {
        live_passes_to(&show, grid_time(1628 + n, 10.0), 10.0);
        passes.push_back({{show.frame->pixels, show.frame->pixels + std::size_t(display_width) * display_height},
                          back_palette()});
    }
    show_close(&show);
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        const auto* rgb = reinterpret_cast<const std::uint8_t*>(frames.data() + n * frame_size);
        const double own = mean_difference(rgb, passes[n].pixels, passes[n].palette);
        EXPECT_LT(own, 3.0);
        for (int m : {n - 1, n + 1}) {
            if (m < 0 || m >= 16) continue;
            const double neighbour = mean_difference(rgb, passes[m].pixels, passes[m].palette);
            if (neighbour > 0.5) {
                EXPECT_LT(own, neighbour) << "next to " << m;
            }
        }
    }
    for (const std::string& name : folder_names(dir)) unlink((dir + "/" + name).c_str());
    rmdir(dir.c_str());
}

TEST(RenderTool, VideoWithoutFfmpegOrMusicFailsAndLeavesNoFile)
{
    NEED_PROGRAMS("ffmpeg");
    const std::string dir = fresh_folder("novideo");
    const std::string music = dir + "/music.mp3", out = dir + "/show.mp4";
    write_file(music, Bytes(100, 0));   // only its presence is checked before ffmpeg runs
    RunResult r = run_tool({"video", out, "--from", "1", "--to", "1.5", "--package", fixture_package(),
                            "--music", music},
                           dir.c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ffmpeg"), std::string::npos) << r.err;
    r = run_tool({"video", out, "--package", fixture_package(), "--music", dir + "/none.mp3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("none.mp3"), std::string::npos) << r.err;
    // ffmpeg refuses a soundtrack that is not one.
    r = run_tool({"video", out, "--from", "1", "--to", "1.5", "--package", fixture_package(), "--music", music});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ffmpeg failed"), std::string::npos) << r.err;
    EXPECT_EQ(folder_names(dir), std::vector<std::string>{"music.mp3"});
    unlink(music.c_str());
    rmdir(dir.c_str());
}

TEST(RenderTool, PackageFailuresExitOneWithTheReason)
{
    const std::string missing = fixture_path("missing.dat");
    const std::string damaged = fixture_path("damaged.dat");
    Bytes cut = package_bytes(show_entries());
    cut.resize(20);
    write_file(damaged, cut);
    FixtureEntries entries = show_entries();
    std::erase_if(entries, [](const Entry& e) { return e.name == "konec.ani"; });
    const std::string partial = fixture_path("partial.dat");
    write_file(partial, package_bytes(entries));
    const std::string out = fixture_path("fail.png");

    const struct {
        std::vector<std::string> args;
        const char*              message;
    } cases[] = {
        {{"still", "1", out, "--package", missing}, "Can't open"},
        {{"still", "1", out, "--package", damaged}, "Can't open"},
        {{"sheet", out, "--package", partial}, "Can't load konec.ani"},
        {{"anim", "nothere.ani", "1", out, "--package", fixture_package()}, "no entry \"nothere.ani\""},
        {{"picture", "buchty/body.pcx", out, "--package", missing}, "Can't open"},
        {{"picture", "konec.ani", out, "--package", fixture_package()}, "Can't decode \"konec.ani\""},
        {{"still", "1", "/nonexistent-folder/x.png", "--package", fixture_package()}, "Can't write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[c.args.size() - 1]);
        const RunResult r = run_tool(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(exists(out));
    }
    const RunResult r = run_tool({"still", "1", out, "--package", damaged});
    EXPECT_NE(r.err.find(damaged), std::string::npos) << "the message names the package: " << r.err;
    unlink(damaged.c_str());
    unlink(partial.c_str());
}

TEST(RenderTool, UsageMistakesExitTwo)
{
    const std::string out = fixture_path("usage.png");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"film", out},
        {"still", "1"},
        {"still", "1", out, "extra"},
        {"still", "170", out},
        {"still", "169.96", out},
        {"still", "-1", out},
        {"still", "nan", out},
        {"still", "1s", out},
        {"still", "1", out, "--fps", "30"},
        {"anim", "baba4.ani", "x", out},
        {"frames", out, "--from", "5", "--to", "4"},
        {"frames", out, "--fps", "0"},
        {"frames", out, "--fps"},
        {"video", out, "--from", "-2"},
        {"still", "1", out, "--volume", "3"},
    };
    for (auto args : cases) {
        std::string line;
        for (const auto& a : args) line += a + " ";
        SCOPED_TRACE(line);
        // The times are held against the package's show, so the package is there.
        if (!args.empty()) args.insert(args.end(), {"--package", fixture_package()});
        const RunResult r = run_tool(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("kvl-render"), std::string::npos);
        EXPECT_FALSE(exists(out));
    }
    const RunResult help = run_tool({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"still T OUT.png", "anim ENTRY F OUT.png", "picture ENTRY OUT.png", "frames DIR",
                                "video OUT.mp4", "sheet OUT.png", "--package", "--music"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
}

// The show's line per decoded picture comes only with --verbose, and then on standard output.
TEST(RenderTool, PictureLinesOnlyWithVerboseAndOnStandardOutput)
{
    const std::string out = fixture_path("lines.png");
    RunResult r = run_tool({"still", "20", out, "--package", fixture_package()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find(".pcx("), std::string::npos);
    r = run_tool({"still", "20", out, "--package", fixture_package(), "--verbose"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Three pictures for each of the twelve animations, in load order.
    std::string expected;
    for (int a = 0; a < show_animation_count; ++a)
        for (int k = 0; k < 3; ++k) expected += decoder_line(show_picture(a, k));
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err.find(".pcx("), std::string::npos);
    unlink(out.c_str());
}

// The renderer draws on no display: it links no SDL, so no video driver, not even one that cannot
// start, stands in its way.
TEST(RenderTool, LinksNoDisplayLibraryAndNeedsNoVideoDriver)
{
    FILE* ldd = popen(("ldd " + tool + " 2>&1").c_str(), "r");
    ASSERT_NE(ldd, nullptr);
    std::string libraries;
    char line[512];
    while (std::fgets(line, sizeof line, ldd))
        libraries += line;
    ASSERT_EQ(pclose(ldd), 0) << libraries;
    EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("SDL"), std::string::npos) << libraries;

    setenv("SDL_VIDEODRIVER", "bogus", 1);
    const std::string out = fixture_path("no-driver.png");
    const RunResult r = run_tool({"still", "96.5", out, "--package", fixture_package()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(must_read_png(out).width, display_width);
    unlink(out.c_str());
}
