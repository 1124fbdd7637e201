// bench_show.cpp -- the show's pass as a whole on the generated show: the drawing of each scene,
// presenting through the SDL display under its dummy video driver, whole passes and start-up;
// turned sprites and a stress scene inside the real renderer beside the plain reference and
// Allegro 4.
//
// The drawing of the show's passes runs as the show runs it, with the renderer's helper threads:
// those benchmarks count wall-clock time (and the CPU time of the whole process beside it). The
// comparisons with single-threaded peers and the plain reading draw on one thread, in CPU time.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "anim/render.h"
#include "built_animation.h"
#include "draw_reference.h"
#include "display/display.h"
#include "image/pcx.h"
#include "show/fade.h"
#include "show/running_order.h"
#include "show/show.h"

#ifdef KVL_HAVE_ALLEGRO4
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>
#endif

namespace {


// The renderer's helper threads on or off, whichever the benchmark needs; made outside the timed
// loop, as the show makes them at start-up.
void use_helpers(bool on)
{
    if (on)
        render_start_helpers();
    else
        render_stop_helpers();
}

std::string show_package()
{
    const char* dir = std::getenv("KVL_SHOW_DIR");
    return std::string(dir && *dir ? dir : KVL_SHOW_DIR) + "/kvl.dat";
}

// The generated show, loaded once, on the dummy display. The display can be shut for the
// start-up benchmark, which opens its own, and is opened again by the next user.
struct Shared {
    ShowState show;
    bool loaded = false, display = false;
    std::string error;
};

Shared& shared()
{
    static Shared s;
    if (!s.loaded && s.error.empty()) {
        pcx_report_pictures(0);   // the report holds standard output
        const std::string package = show_package();
        ShowSettings settings;
        settings.package = package.c_str();
        ShowError error;
        s.loaded = show_open(&s.show, settings, &error) == 1;
        s.error = error.message;
    }
    if (s.loaded && !s.display) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ShowError error;
        if (!show_open_display(&s.show, DisplaySettings{}, &error)) {
            s.error = "display: " + error.message + " " + error.detail;
            s.loaded = false;
            return s;
        }
        s.display = true;
        s.show.drawn = nullptr;
        set_faded_palette(1.0f, s.show.animations[0], &s.show.palette);
    }
    return s;
}

void shared_close_display()
{
    Shared& s = shared();
    if (!s.display)
        return;
    show_close(&s.show);
    s.display = false;
}

bool ready(benchmark::State& state)
{
    Shared& s = shared();
    if (!s.loaded)
        state.SkipWithError(("the generated show cannot be used: " + s.error).c_str());
    return s.loaded;
}

// A moment of the show: scene `scene` at fraction `at` of its time in the schedule.
struct Moment {
    int scene, row;
    float t, frame;
};

constexpr double moment_fractions[3] = {0.1, 0.5, 0.9};

Moment moment(int scene, int at)
{
    float start = -1.0f, end = show_end_time;
    for (int r = 0; r + 1 < schedule_row_count; ++r) {
        if (show_schedule[r].animation != scene)
            continue;
        if (start < 0.0f)
            start = show_schedule[r].time;
        end = std::min(show_schedule[r + 1].time, show_end_time);
    }
    Moment m{};
    m.scene = scene;
    m.t = static_cast<float>(start + moment_fractions[at] * (end - start));
    m.row = running_order_find_row(shared().show.order, m.t);
    m.frame = running_order_frame(shared().show.order, m.row, m.t, shared().show.animations[scene]->frame_count);
    return m;
}

int visible_objects(const Animation* a, float frame)
{
    const int n = std::clamp(static_cast<int>(frame), 0, a->frame_count - 1);
    int v = 0;
    for (int j = 1; j < a->object_count; ++j)
        v += a->objects[j].hidden[n] == 0;
    return v;
}

double cpu_seconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void rate_counter(benchmark::State& state, const char* name)
{
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

void label_moment(benchmark::State& state, const Moment& m)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s t=%.2f frame %.2f, %d objects", show_animation_names[m.scene],
                  m.t, m.frame, visible_objects(shared().show.animations[m.scene], m.frame));
    state.SetLabel(text);
}

// Start-up as the program does it, without the music: show_open (the frame, the package and the
// twelve animations read through, their pictures decoded by the loader thread meanwhile, the
// drawing's helpers, SDL video), then show_open_display (the display over the frame), then the
// first pass (a scene change that presents the cleared frame, waits for the first
// scene's pictures and loads the palette, the opening fade, the drawing) and its presenting; and
// when the loader has decoded the last picture. Each
// start-up runs in a child process of its own, as the program's runs once in a fresh one: memory
// that an earlier start-up freed would otherwise come back already mapped, hiding the cost of
// touching it for the first time.
struct StartUpTimes {
    int ok;
    double load_ms, video_ms, first_pass_ms, all_pictures_ms;
};

StartUpTimes start_up_once(const std::string& package)
{
    using ms = std::chrono::duration<double, std::milli>;
    ShowState show;
    ShowSettings settings;
    settings.package = package.c_str();
    settings.live = true;
    ShowError error;
    pcx_report_pictures(0);   // the report holds standard output
    const auto t0 = std::chrono::steady_clock::now();
    int ok = show_open(&show, settings, &error);
    const auto t1 = std::chrono::steady_clock::now();
    ok = ok && show_open_display(&show, DisplaySettings{}, &error);
    const auto t2 = std::chrono::steady_clock::now();
    if (ok) {
        show_pass(&show, 0.0f);
        present_frame();
    }
    const auto t3 = std::chrono::steady_clock::now();
    show_finish_loading();
    const auto t4 = std::chrono::steady_clock::now();
    return StartUpTimes{ok, ms(t1 - t0).count(), ms(t2 - t1).count(), ms(t3 - t2).count(), ms(t4 - t0).count()};
}

void BM_StartUp(benchmark::State& state)
{
    shared_close_display();
    use_helpers(false);   // threads do not survive the fork; each child makes its own
    double load = 0, video = 0, first = 0, all_pictures = 0;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::string package = show_package();
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe failed");
            break;
        }
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const StartUpTimes t = start_up_once(package);
            if (write(fds[1], &t, sizeof t) != ssize_t(sizeof t))
                _exit(1);
            _exit(0);
        }
        close(fds[1]);
        StartUpTimes t{0, 0, 0, 0, 0};
        const bool got = pid > 0 && read(fds[0], &t, sizeof t) == ssize_t(sizeof t);
        close(fds[0]);
        if (pid > 0)
            waitpid(pid, nullptr, 0);
        if (!got || !t.ok) {
            state.SkipWithError("start-up failed");
            break;
        }
        load += t.load_ms;
        video += t.video_ms;
        first += t.first_pass_ms;
        all_pictures += t.all_pictures_ms;
        state.SetIterationTime((t.load_ms + t.video_ms + t.first_pass_ms) / 1000.0);
    }
    const double n = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["load_ms"] = load / n;
    state.counters["video_ms"] = video / n;
    state.counters["first_pass_ms"] = first / n;
    state.counters["all_pictures_ms"] = all_pictures / n;
}
BENCHMARK(BM_StartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// Presenting alone: the back surface blitted onto the screen surface and flipped.
void BM_Present(benchmark::State& state)
{
    if (!ready(state))
        return;
    use_helpers(true);
    for (auto _ : state) {
        present_frame();
        benchmark::ClobberMemory();
    }
    rate_counter(state, "passes/s");
}
BENCHMARK(BM_Present)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();

// The drawing of one pass: the frame cleared and the scene drawn at that moment.
void BM_Draw(benchmark::State& state)
{
    if (!ready(state))
        return;
    const Moment m = moment(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Shared& s = shared();
    Animation* a = s.show.animations[m.scene];
    use_helpers(true);
    const double process0 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID), thread0 = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        std::memset(s.show.frame->pixels, 0, std::size_t(display_width) * display_height);
        draw_animation(a, s.show.frame, m.frame);
        benchmark::ClobberMemory();
    }
    // How much of the drawing the helpers did: their CPU time, the process's less this thread's.
    const double process = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
    const double own = cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
    state.counters["helpers_cpu_share"] = process > 0 ? std::max(0.0, 1.0 - own / process) : 0.0;
    rate_counter(state, "passes/s");
    label_moment(state, m);
}

void scene_moments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"scene", "at"});
    for (int scene = 0; scene < show_animation_count; ++scene)
        for (int at = 0; at < 3; ++at)
            b->Args({scene, at});
}
BENCHMARK(BM_Draw)->Apply(scene_moments)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();

// A whole pass of the live loop at a fixed show time: events, the pass, presenting.
void BM_Pass(benchmark::State& state)
{
    if (!ready(state))
        return;
    const Moment m = moment(static_cast<int>(state.range(0)), 1);
    Shared& s = shared();
    use_helpers(true);
    show_pass(&s.show, m.t);   // the scene change happens here, not in the loop
    for (auto _ : state) {
        if (poll_quit())
            break;
        show_pass(&s.show, m.t);
        present_frame();
        benchmark::ClobberMemory();
    }
    rate_counter(state, "passes/s");
    label_moment(state, m);
}
BENCHMARK(BM_Pass)->ArgName("scene")->DenseRange(0, show_animation_count - 1)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();

// The picture of side p in every turned sprite: an opaque disc of many colours with a few holes,
// 0 around it -- the same picture as the image benchmarks use.
std::vector<std::uint8_t> picture_pixels(int p)
{
    std::vector<std::uint8_t> px(std::size_t(p) * p, 0);
    const double c = (p - 1) / 2.0, r2 = (p / 2.0) * (p / 2.0) * 1.1;
    for (int y = 0; y < p; ++y)
        for (int x = 0; x < p; ++x) {
            const double dx = x - c, dy = y - c;
            if (dx * dx + dy * dy > r2)
                continue;
            if ((x / 7 + y / 5) % 11 == 0)
                continue;
            px[std::size_t(y) * p + x] = std::uint8_t(1 + (x * 3 + y * 5) % 255);
        }
    return px;
}

void paint_centred(Bitmap* square, const std::vector<std::uint8_t>& picture, int p)
{
    const int off = (square->width - p) / 2;
    for (int y = 0; y < p; ++y)
        std::memcpy(square->rows[off + y] + off, &picture[std::size_t(y) * p], std::size_t(p));
}

// Fractional angles spread over whole turns, both ways, as the image benchmarks turn them.
float angle_at(std::int64_t k) { return -300.0f + 6.283f * float(k % 97) + 0.37f; }
constexpr int angle_keys = 97;

// One object of side `side` (picture two thirds of it) whose track turns it through
// angle_at(0..96) at one place: wholly inside the frame, or with its centre near the
// bottom-left corner and most of it outside. Frame k of the animation gives angle_at(k).
struct TurnedSprite {
    int side, pic, cx, cy;
    std::vector<std::uint8_t> picture;
    BuiltAnimation built{angle_keys};
    Animation* animation;

    TurnedSprite(int side_, int placement) : side(side_), pic(side_ * 2 / 3), picture(picture_pixels(pic))
    {
        cx = placement == 0 ? display_width / 2 : side / 6;
        cy = placement == 0 ? display_height / 2 : display_height - side / 6;
        std::vector<TrackKey> keys;
        for (int k = 0; k < angle_keys; ++k)
            keys.push_back(built_key(float(k), float(cx - side / 2), float(cy - side / 2), angle_at(k)));
        paint_centred(built.add(side, keys), picture, pic);
        animation = built.finish();
    }
};

void sprite_label(benchmark::State& state)
{
    state.SetLabel("side " + std::to_string(state.range(0)) +
                   (state.range(1) == 0 ? ", inside" : ", partly outside"));
}

void BM_RendererSprite_Ours(benchmark::State& state)
{
    use_helpers(false);
    TurnedSprite s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Bitmap* frame = bitmap_create(display_width, display_height, nullptr);
    std::int64_t k = 0;
    for (auto _ : state) {
        draw_animation(s.animation, frame, float(k++ % angle_keys));
        benchmark::ClobberMemory();
    }
    sprite_label(state);
    bitmap_free(frame);
}

void BM_RendererSprite_Plain(benchmark::State& state)
{
    TurnedSprite s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Bitmap* frame = bitmap_create(display_width, display_height, nullptr);
    std::int64_t k = 0;
    for (auto _ : state) {
        draw_animation_reference(s.animation, frame, float(k++ % angle_keys));
        benchmark::ClobberMemory();
    }
    sprite_label(state);
    bitmap_free(frame);
}

void sprite_args(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"side", "outside"});
    for (int side : {60, 150, 300})
        for (int placement : {0, 1})
            b->Args({side, placement});
}
BENCHMARK(BM_RendererSprite_Ours)->Apply(sprite_args);
BENCHMARK(BM_RendererSprite_Plain)->Apply(sprite_args);

// Forty objects of side 300 (pictures of 200) turning over the whole frame, each on its own
// path; frames k and k + 0.5 alternate through 64 keys.
constexpr int stress_objects = 40, stress_side = 300, stress_keys = 64;

struct StressScene {
    std::vector<std::uint8_t> picture = picture_pixels(stress_side * 2 / 3);
    BuiltAnimation built{stress_keys};
    Animation* animation;

    StressScene()
    {
        for (int o = 0; o < stress_objects; ++o) {
            std::vector<TrackKey> keys;
            for (int k = 0; k < stress_keys; ++k) {
                const double phase = 0.17 * k + 0.61 * o;
                keys.push_back(built_key(float(k), float(250 + 330 * std::sin(phase) - stress_side / 2),
                                         float(300 + 260 * std::cos(1.3 * phase) - stress_side / 2),
                                         float((o % 2 ? 7.3 : -5.1) * k + 11 * o)));
            }
            paint_centred(built.add(stress_side, keys), picture, stress_side * 2 / 3);
        }
        animation = built.finish();
    }
};

float stress_frame(std::int64_t i) { return float(i % (2 * (stress_keys - 1))) * 0.5f; }

// One thread, as the peers draw, or with the helpers, as the show draws.
void BM_Stress_Ours(benchmark::State& state)
{
    use_helpers(state.range(0) != 0);
    StressScene scene;
    Bitmap* frame = bitmap_create(display_width, display_height, nullptr);
    std::int64_t i = 0;
    for (auto _ : state) {
        std::memset(frame->pixels, 0, std::size_t(display_width) * display_height);
        draw_animation(scene.animation, frame, stress_frame(i++));
        benchmark::ClobberMemory();
    }
    rate_counter(state, "passes/s");
    bitmap_free(frame);
}
BENCHMARK(BM_Stress_Ours)->ArgName("helpers")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_Stress_Plain(benchmark::State& state)
{
    StressScene scene;
    Bitmap* frame = bitmap_create(display_width, display_height, nullptr);
    std::int64_t i = 0;
    for (auto _ : state) {
        std::memset(frame->pixels, 0, std::size_t(display_width) * display_height);
        draw_animation_reference(scene.animation, frame, stress_frame(i++));
        benchmark::ClobberMemory();
    }
    rate_counter(state, "passes/s");
    bitmap_free(frame);
}
BENCHMARK(BM_Stress_Plain)->Unit(benchmark::kMicrosecond);

#ifdef KVL_HAVE_ALLEGRO4
bool allegro_ready()
{
    static const bool ok = [] {
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
            return false;
        set_color_depth(8);
        return true;
    }();
    return ok;
}

BITMAP* allegro_picture(const std::vector<std::uint8_t>& picture, int p)
{
    BITMAP* b = create_bitmap_ex(8, p, p);
    for (int y = 0; y < p; ++y)
        std::memcpy(b->line[y], &picture[std::size_t(y) * p], std::size_t(p));
    return b;
}

// The bare picture turned about its centre straight into the frame, at the same place and the
// same angles, with the same track evaluation per call.
void BM_RendererSprite_AllegroPivot(benchmark::State& state)
{
    if (!allegro_ready()) {
        state.SkipWithError("install_allegro failed");
        return;
    }
    TurnedSprite s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    BITMAP* pic = allegro_picture(s.picture, s.pic);
    BITMAP* frame = create_bitmap_ex(8, display_width, display_height);
    clear_to_color(frame, 0);
    const KeyTrack& track = s.animation->objects[1].track;
    std::int64_t k = 0;
    for (auto _ : state) {
        float x, y, a;
        track_eval(&track, float(k++ % angle_keys), &x, &y, &a);
        pivot_sprite(frame, pic, int(x) + s.side / 2, int(y) + s.side / 2, s.pic / 2, s.pic / 2, ftofix(a));
        benchmark::ClobberMemory();
    }
    sprite_label(state);
    destroy_bitmap(pic);
    destroy_bitmap(frame);
}
BENCHMARK(BM_RendererSprite_AllegroPivot)->Apply(sprite_args);

void BM_Stress_AllegroPivot(benchmark::State& state)
{
    if (!allegro_ready()) {
        state.SkipWithError("install_allegro failed");
        return;
    }
    StressScene scene;
    const int p = stress_side * 2 / 3;
    BITMAP* pic = allegro_picture(scene.picture, p);
    BITMAP* frame = create_bitmap_ex(8, display_width, display_height);
    std::int64_t i = 0;
    for (auto _ : state) {
        clear_to_color(frame, 0);
        const float f = stress_frame(i++);
        for (int o = 1; o <= stress_objects; ++o) {
            float x, y, a;
            track_eval(&scene.animation->objects[o].track, f, &x, &y, &a);
            pivot_sprite(frame, pic, int(x) + stress_side / 2, int(y) + stress_side / 2, p / 2, p / 2, ftofix(a));
        }
        benchmark::ClobberMemory();
    }
    rate_counter(state, "passes/s");
    destroy_bitmap(pic);
    destroy_bitmap(frame);
}
BENCHMARK(BM_Stress_AllegroPivot)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
