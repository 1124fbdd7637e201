// main.cpp -- kvl-render: stills, frame sequences, a contact sheet and video of the show, drawn
// without a display by the show's own passes on a clock the tool steps.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "anim/animation.h"
#include "anim/render.h"
#include "frame_pipeline.h"
#include "image/bitmap.h"
#include "image/pcx.h"
#include "label_font.h"
#include "output.h"
#include "package/package.h"
#include "passes.h"
#include "png_write.h"
#include "progress.h"
#include "tool_args.h"
#include "tool_message.h"
#include "video.h"

namespace {

std::string help_text()
{
    return
        "usage: kvl-render COMMAND ARGUMENTS [OPTIONS]\n"
        "\n"
        "Draws the show without a display, with the show's own schedule, fades and renderer.\n"
        "\n"
        "commands:\n"
        "  still T OUT.png          what the show displays at show time T (0 to the show's end), its\n"
        "                           earlier passes coming 60 times a second from 0; 8-bit indexed\n"
        "                           PNG with the palette loaded at that moment\n"
        "  anim ENTRY F OUT.png     the animation ENTRY (e.g. baba4.ani) alone at fractional frame F\n"
        "                           in a cleared 800x600 frame, with its own palette\n"
        "  picture ENTRY OUT.png    one PCX picture of the package with the palette it carries\n"
        "  frames DIR               numbered stills DIR/frame_00000.png ..., one per pass\n"
        "                           [--fps N] (60) [--from A] (0) [--to B] (the show's end)\n"
        "  video OUT.mp4            the show with its soundtrack, H.264 and AAC, through ffmpeg\n"
        "                           [--fps N] (30) [--from A] (0) [--to B] (the show's end)\n"
        "  sheet OUT.png [T...]     one labelled still from the middle of each scene of the package,\n"
        "                           or of each show time T given, as still T would draw it\n"
        "\n"
        "options, before or after the arguments:\n"
        "  --package PATH           the package (default kvl.dat)\n"
        "  --music PATH             the soundtrack, for video (default kvl.mp3)\n"
        "  --draw-every-pass        draw the passes that are not output too, as the live show does\n"
        "                           (slower; the pictures are the same)\n"
        "  --force                  frames: replace frame files that exist already\n"
        "  --verbose                print the line the show prints for each picture it decodes\n"
        "  --help                   this text\n"
        "\n"
        "Pass k of a run at N passes per second comes at show time k / N, divided in double\n"
        "precision and rounded to a 32-bit float as the show holds its clock. The scenes, the times\n"
        "and the end are the package's running order (its show.run, or the built-in show's, which\n"
        "ends at 169.95 s). frames and video run\n"
        "their passes at their own rate and output the passes from A to B. Every file is written\n"
        "under a temporary name and renamed when complete: a full disk, an unwritable folder or an\n"
        "interruption leaves no partial file and any existing file as it was (frames keeps the frames\n"
        "already complete). Exit status: 0 done, 1 failed, 2 usage.\n";
}

const ToolSpec kvl_render = {
    "kvl-render",
    {{"still", "T OUT.png", 2, 2},
     {"anim", "ENTRY F OUT.png", 3, 3},
     {"picture", "ENTRY OUT.png", 2, 2},
     {"frames", "DIR [--fps N] [--from A] [--to B]", 1, 1},
     {"video", "OUT.mp4 [--fps N] [--from A] [--to B]", 1, 1},
     {"sheet", "OUT.png [T...]", 1, -1}},
    {{"--package", ToolValue::path, nullptr},
     {"--music", ToolValue::path, nullptr},
     {"--fps", ToolValue::text, "frames video"},
     {"--from", ToolValue::text, "frames video"},
     {"--to", ToolValue::text, "frames video"},
     {"--draw-every-pass", ToolValue::none, nullptr},
     {"--force", ToolValue::none, "frames"},
     {"--verbose", ToolValue::none, nullptr}},
};

constexpr double frames_default_rate = 60.0;
constexpr double video_default_rate = 30.0;
constexpr double max_rate = 1000.0;

struct Options {
    std::string              package = "kvl.dat";
    std::string              music = "kvl.mp3";
    bool                     fps_set = false;
    double                   fps = 0.0;
    std::string              from, to;   // frames and video: the show times output, as given; empty: the show's
    bool                     draw_every_pass = false;
    bool                     force = false;
    bool                     verbose = false;
    std::vector<std::string> args;   // the command and its arguments
};

// Set by SIGINT and SIGTERM; the long runs stop at the next frame and clean up.
volatile std::sig_atomic_t g_interrupted = 0;

void on_interrupt(int)
{
    g_interrupted = 1;
}

// For video: Ctrl-C ends it at the next frame, ffmpeg is stopped and no unfinished file is left.
void catch_interrupts()
{
    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);
}

double number_argument(const std::string& text, const char* what)
{
    double v = 0.0;
    if (std::string wrong = tool_args_number(text, what, &v); !wrong.empty())
        throw ToolUsageError{wrong};
    return v;
}

// A show time as the show holds it, within the show of the package's running order; with
// ToolTimeEnd::clamped a later one is the show's end.
float show_time_argument(const RunningOrder& order, const std::string& text, const char* what,
                         ToolTimeEnd mode = ToolTimeEnd::refused)
{
    double v = 0.0;
    if (std::string wrong = tool_args_show_time(text, what, order.end, mode, &v); !wrong.empty())
        throw ToolUsageError{wrong};
    return static_cast<float>(v);
}

// The show times that frames and video output: --from and --to, or the whole show.
struct TimeRange {
    float from, to;
};

TimeRange time_range(const Options& o, const RunningOrder& order)
{
    TimeRange r{0.0f, order.end};
    if (!o.from.empty())
        r.from = show_time_argument(order, o.from, "--from");
    if (!o.to.empty())
        r.to = show_time_argument(order, o.to, "--to", ToolTimeEnd::clamped);
    if (r.to < r.from)
        throw ToolUsageError{"--from must not be later than --to"};
    return r;
}

// The options, read from the command line that tool_args_parse has taken apart.
Options read_options(const ToolArgs& args)
{
    Options o;
    o.args.push_back(args.command);
    o.args.insert(o.args.end(), args.positional.begin(), args.positional.end());
    const auto& opt = args.options;
    if (opt.count("--package"))
        o.package = opt.at("--package");
    if (opt.count("--music"))
        o.music = opt.at("--music");
    if (opt.count("--fps")) {
        o.fps = number_argument(opt.at("--fps"), "--fps");
        o.fps_set = true;
        if (!(o.fps > 0.0 && o.fps <= max_rate))
            throw ToolUsageError{"--fps must be above 0 and at most 1000"};
    }
    // The times are held against the show once its package is open (time_range); that they are
    // numbers is seen at once.
    if (opt.count("--from"))
        number_argument(o.from = opt.at("--from"), "--from");
    if (opt.count("--to"))
        number_argument(o.to = opt.at("--to"), "--to");
    o.draw_every_pass = opt.count("--draw-every-pass") != 0;
    o.force = opt.count("--force") != 0;
    o.verbose = opt.count("--verbose") != 0;
    return o;
}

// Opens the package for the commands that read single entries.
bool open_package(const Options& o, std::string* error)
{
    if (package_open(o.package.c_str()))
        return true;
    *error = tool_package_message(o.package);
    return false;
}

int write_frame_png(const std::string& path, const ShowState& show, std::string* error)
{
    return png_write_indexed(path, display_width, display_height, show.frame->pixels, display_width,
                             show.palette, error);
}

// The grid passes of a run at rate from show time `from` to `to`, both included.
struct PassRange {
    std::int64_t first, last;   // last < first when the range holds no pass
};

PassRange pass_range(double rate, float from, float to)
{
    std::int64_t first = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(from * rate)) - 2);
    while (pass_time(first, rate) < from)
        ++first;
    std::int64_t last = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(to * rate)) - 2);
    while (pass_time(last + 1, rate) <= to)
        ++last;
    if (pass_time(last, rate) > to)
        last = first - 1;
    return {first, last};
}

// The commands that write one picture write 8-bit PNG files, whatever the name says.
const std::string& png_output(const std::string& path)
{
    const std::string ending = ".png";
    std::string tail = path.size() >= ending.size() ? path.substr(path.size() - ending.size()) : "";
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail != ending)
        throw ToolUsageError{"output " + tool_quote(path) + " must end in .png: the pictures are written as PNG"};
    return path;
}

int command_still(const Options& o)
{
    number_argument(o.args[1], "T");
    const std::string& out = png_output(o.args[2]);
    ShowState show;
    std::string error;
    if (!render_open_show(&show, o.package, &error))
        return fail(error);
    const float t = show_time_argument(show.order, o.args[1], "T");
    PassRun run;
    pass_run_start(&run, &show, still_pass_rate, o.draw_every_pass);
    pass_run_to(&run, t);
    const int ok = write_frame_png(out, show, &error);
    render_close_show(&show);
    return ok ? tool_exit_ok : fail(error);
}

int command_anim(const Options& o)
{
    const double f = number_argument(o.args[2], "F");
    const std::string& out = png_output(o.args[3]);
    std::string error;
    if (!open_package(o, &error))
        return fail(error);
    const char* entry = o.args[1].c_str();
    if (package_find(entry) < 0)
        return fail("no entry " + tool_quote(o.args[1]) + " in " + tool_quote(o.package));
    Animation* animation = load_animation(entry);
    if (!animation)
        return fail("Can't load " + tool_quote(o.args[1]) + ": " + animation_error());
    // The renderer would clamp any frame into the animation; a frame it does not hold is a mistake.
    if (!(f >= 0.0 && f < animation->frame_count)) {
        char range[96];
        std::snprintf(range, sizeof range, ": its frames run from 0 to %d (fractions up to %d)",
                      animation->frame_count - 1, animation->frame_count);
        return fail("frame " + o.args[2] + " is outside " + tool_quote(o.args[1]) + range);
    }
    Bitmap* frame = bitmap_create(display_width, display_height, nullptr);
    draw_animation(animation, frame, static_cast<float>(f));
    const int ok = png_write_indexed(out, frame->width, frame->height, frame->pixels,
                                     frame->width, animation->palette, &error);
    bitmap_free(frame);
    return ok ? tool_exit_ok : fail(error);
}

int command_picture(const Options& o)
{
    const std::string& out = png_output(o.args[2]);
    std::string error;
    if (!open_package(o, &error))
        return fail(error);
    const char* entry = o.args[1].c_str();
    if (package_find(entry) < 0)
        return fail("no entry " + tool_quote(o.args[1]) + " in " + tool_quote(o.package));
    Palette palette{};
    Bitmap* picture = load_pcx(entry, &palette);
    if (!picture)
        return fail("Can't decode " + tool_quote(o.args[1]) + ": not an 8-bit PCX picture");
    const int ok = png_write_indexed(out, picture->width, picture->height, picture->pixels,
                                     picture->width, palette, &error);
    bitmap_free(picture);
    return ok ? tool_exit_ok : fail(error);
}

// The file of the n-th frame of a frames run.
std::string frame_path(const std::string& dir, std::int64_t n)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%05lld.png", static_cast<long long>(n));
    return dir + name;
}

int command_frames(const Options& o)
{
    ShowState show;
    std::string error;
    if (!render_open_show(&show, o.package, &error))
        return fail(error);
    const double rate = o.fps_set ? o.fps : frames_default_rate;
    const TimeRange times = time_range(o, show.order);
    const PassRange range = pass_range(rate, times.from, times.to);
    if (range.last < range.first)
        throw ToolUsageError{"no pass of the rate falls between --from and --to"};
    const std::string& dir = o.args[1];
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
        return fail("Can't make " + tool_quote(dir) + ": " + std::strerror(errno));
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail("Can't write into " + tool_quote(dir) + ": not a folder");
    // Every name is looked at before anything is drawn, so a refused run changes nothing.
    if (!o.force) {
        std::int64_t existing = 0;
        std::string first;
        for (std::int64_t k = range.first; k <= range.last; ++k)
            if (lstat(frame_path(dir, k - range.first).c_str(), &st) == 0 && existing++ == 0)
                first = frame_path(dir, k - range.first);
        if (existing > 0)
            return fail(tool_quote(first) + (existing > 1 ? " and " + std::to_string(existing - 1) + " more frames" : "") +
                        " already exist; use --force to replace them");
    }
    // Interrupted, the tool ends at once by the signal (output.h): the frame being written is
    // removed, the ones before it stay complete.
    PassRun run;
    pass_run_start(&run, &show, rate, o.draw_every_pass);
    const std::int64_t count = range.last - range.first + 1;
    progress_start("frames", count);
    int ok = 1;
    for (std::int64_t k = range.first; k <= range.last && ok; ++k) {
        pass_run_to(&run, pass_time(k, rate));
        ok = write_frame_png(frame_path(dir, k - range.first), show, &error);
        progress_update(k - range.first + 1);
    }
    progress_finish();
    render_close_show(&show);
    if (!ok)
        return fail(error);
    char summary[128];
    std::snprintf(summary, sizeof summary, " frames in %s, show time %.4g to %.4g s at %g per second",
                  tool_quote(dir).c_str(), pass_time(range.first, rate), pass_time(range.last, rate), rate);
    tool_note(std::to_string(count) + summary);
    return tool_exit_ok;
}

int command_video(const Options& o)
{
    const auto start = std::chrono::steady_clock::now();
    ShowState show;
    std::string error;
    if (!render_open_show(&show, o.package, &error))
        return fail(error);
    const double rate = o.fps_set ? o.fps : video_default_rate;
    const TimeRange times = time_range(o, show.order);
    const PassRange range = pass_range(rate, times.from, times.to);
    if (range.last < range.first)
        throw ToolUsageError{"no pass of the rate falls between --from and --to"};
    if (FILE* f = std::fopen(o.music.c_str(), "rb"))
        std::fclose(f);
    else
        return fail("Can't open " + tool_quote(o.music) + ": " + std::strerror(errno));

    const std::int64_t count = range.last - range.first + 1;
    VideoSettings settings{display_width, display_height, rate, o.music,
                           static_cast<double>(pass_time(range.first, rate)),
                           static_cast<double>(count) / rate};
    catch_interrupts();
    VideoEncoder video;
    if (!video_start(&video, o.args[1], settings, &error)) {
        render_close_show(&show);
        return fail(error);
    }
    // The passes run here in order, as far as the palette and what to draw; the drawing, the
    // only costly part, and the conversion for the encoder happen on every core at once.
    PassRun run;
    pass_run_start(&run, &show, rate, o.draw_every_pass);
    FramePipeline pipeline;
    pipeline.width = display_width;
    pipeline.height = display_height;
    pipeline.prepare = [&](std::int64_t k, FrameJob* job) {
        job->frame = pass_run_to_undrawn(&run, pass_time(range.first + k, rate));
        job->animation = show.animations[show_current_animation(&show)];
        job->palette = show.palette;
    };
    bool complete = true;
    pipeline.consume = [&](std::int64_t k, const std::uint8_t* yuv, std::size_t size) {
        if (g_interrupted)
            return false;
        complete = video_write_frame(&video, yuv, size) == 1;
        progress_update(k + 1);
        return complete;
    };
    progress_start("video", count, rate);
    const std::int64_t written = run_frame_pipeline(pipeline, count);
    progress_finish();
    render_close_show(&show);
    if (g_interrupted) {
        video_abort(&video);
        return fail("interrupted");
    }
    if (written < 0) {
        video_abort(&video);
        return fail("Can't start the drawing threads: out of memory or threads");
    }
    complete = complete && written == count;
    if (!video_finish(&video, complete, &error))
        return fail(error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char summary[128];
    std::snprintf(summary, sizeof summary, ", %lld frames at %g per second (%.3f s) in %.2f s, %.1fx real time",
                  static_cast<long long>(count), rate, settings.duration, seconds, settings.duration / seconds);
    tool_note("wrote " + tool_quote(o.args[1]) + summary);
    return tool_exit_ok;
}

// The show times of a sheet's stills: the ones given, or the middle of each scene of the order.
// In the built-in show a middle lies clear of
// every fade window; it is taken on the pass grid, so that one run gives each still exactly as a
// still of its own would.
std::vector<float> sheet_times(const Options& o, const RunningOrder& order)
{
    std::vector<float> times;
    for (std::size_t i = 2; i < o.args.size(); ++i)
        times.push_back(show_time_argument(order, o.args[i], "T"));
    if (!times.empty())
        return times;
    for (const RunningOrderScene& s : running_order_scenes(order)) {
        // The last scene may run on past the show's end; its still then comes from what plays.
        double middle = (static_cast<double>(s.start) + s.end) / 2.0;
        if (middle > order.end)
            middle = (static_cast<double>(s.start) + order.end) / 2.0;
        times.push_back(pass_time(static_cast<std::int64_t>(std::floor(middle * still_pass_rate)), still_pass_rate));
    }
    return times;
}

int command_sheet(const Options& o)
{
    for (std::size_t i = 2; i < o.args.size(); ++i)
        number_argument(o.args[i], "T");
    const std::string& out = png_output(o.args[1]);
    ShowState show;
    std::string error;
    if (!render_open_show(&show, o.package, &error))
        return fail(error);
    const std::vector<float> times = sheet_times(o, show.order);
    constexpr int columns = 4, tile_w = display_width / 2, tile_h = display_height / 2;
    constexpr int gap = 8, label_h = 26, label_scale = 2;
    const int used_columns = std::min(columns, static_cast<int>(times.size()));
    const int rows = (static_cast<int>(times.size()) + columns - 1) / columns;
    const int sheet_w = used_columns * tile_w + (used_columns + 1) * gap;
    const int sheet_h = rows * (tile_h + label_h) + (rows + 1) * gap;
    std::vector<std::uint8_t> sheet(std::size_t(sheet_w) * sheet_h * 3, 24);
    PassRun run;
    bool continuable = false;   // the run's last target was a grid time, so it can go on from it
    for (std::size_t n = 0; n < times.size(); ++n) {
        const float t = times[n];
        if (!continuable || t < times[n - 1])
            pass_run_start(&run, &show, still_pass_rate, o.draw_every_pass);
        pass_run_to(&run, t);
        continuable = pass_time(run.next - 1, still_pass_rate) == t;
        const Palette& palette = show.palette;
        const int ox = gap + static_cast<int>(n % columns) * (tile_w + gap);
        const int oy = gap + static_cast<int>(n / columns) * (tile_h + label_h + gap);
        for (int y = 0; y < tile_h; ++y)
            for (int x = 0; x < tile_w; ++x) {
                // Each sheet pixel is the mean of a 2x2 block of the frame.
                int sum[3] = {};
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const PaletteEntry& c = palette.colors[show.frame->rows[2 * y + dy][2 * x + dx]];
                        sum[0] += c.red;
                        sum[1] += c.green;
                        sum[2] += c.blue;
                    }
                std::uint8_t* d = &sheet[(std::size_t(oy + y) * sheet_w + ox + x) * 3];
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<std::uint8_t>((sum[c] + 2) / 4);
            }
        char label[64];
        std::snprintf(label, sizeof label, "%g s  %s", static_cast<double>(t),
                      show.order.animations[show_current_animation(&show)].c_str());
        font_draw(sheet.data(), sheet_w, sheet_h, ox + 2, oy + tile_h + (label_h - 7 * label_scale) / 2,
                  label, label_scale, 235, 235, 235);
    }
    render_close_show(&show);
    if (!png_write_rgb(out, sheet_w, sheet_h, sheet.data(), &error))
        return fail(error);
    return tool_exit_ok;
}

}  // namespace

int main(int argc, char** argv)
{
    output_clean_up_on_signals();
    ToolArgs args;
    if (const int status = tool_args_start(kvl_render, help_text(), argc, argv, &args); status >= 0)
        return status;
    try {
        const Options o = read_options(args);
        // The show prints a line for each picture it decodes; here it would bury the progress.
        pcx_report_pictures(o.verbose ? 1 : 0);
        const std::string& command = o.args[0];
        if (command == "still")
            return command_still(o);
        if (command == "anim")
            return command_anim(o);
        if (command == "picture")
            return command_picture(o);
        if (command == "frames")
            return command_frames(o);
        if (command == "video")
            return command_video(o);
        return command_sheet(o);
    } catch (const ToolUsageError& e) {
        return usage_error(e.message);
    }
}
