// bench_anim.cpp -- key-track evaluation per call and whole-scene drawing in frames per second.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "anim/render.h"
#include "anim/track.h"
#include "image/bitmap.h"
#include "rotate_reference.h"

#if KVL_HAVE_ALLEGRO4
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>
#endif

namespace {

constexpr int track_keys = 200;
constexpr int scene_objects = 10;
constexpr int scene_keys = 100;
constexpr int side = 150;   // squares of a 100-pixel picture
constexpr int frame_w = 800, frame_h = 600;

std::vector<TrackKey> wavy_keys(int n, int seed)
{
    std::vector<TrackKey> keys(n);
    for (int j = 0; j < n; ++j) {
        std::memset(&keys[j], 0, sizeof(TrackKey));
        keys[j].frame = static_cast<float>(j);
        keys[j].value[0] = 300 + 250 * std::sin(0.11 * j + seed);
        keys[j].value[1] = 220 + 180 * std::cos(0.07 * j + 2 * seed);
        keys[j].value[2] = 3.0f * j + 25 * seed;
    }
    return keys;
}

// Time at key 0, in the middle and at the last segment: the segment scan grows with the index.
void BM_TrackEval(benchmark::State& state)
{
    std::vector<TrackKey> keys = wavy_keys(track_keys, 1);
    KeyTrack track{keys.data(), track_keys, 0, 0};
    track_setup(&track);
    // The time is read through a volatile so it is not a constant; DoNotOptimize is not used on
    // floats because with g++ 12 at -O2 its register alternative hands back 0.
    volatile float time = static_cast<float>(state.range(0)) + 0.5f;
    float x, y, a;
    for (auto _ : state) {
        track_eval(&track, time, &x, &y, &a);
        benchmark::ClobberMemory();
    }
    if (!(x == x)) state.SkipWithError("track gave no number");
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TrackEval)->ArgName("segment")->Arg(0)->Arg(track_keys / 2)->Arg(track_keys - 2);

// A filled disc of radius 50 with a ring pattern: the picture of every object.
void paint_sprite(Bitmap* b, int seed)
{
    const double c = (side - 1) / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double r = std::hypot(x - c, y - c);
            b->rows[y][x] = r <= 50 ? static_cast<std::uint8_t>(1 + (static_cast<int>(r) / 4 + seed * 20) % 250) : 0;
        }
}

// The scene the renderer draws: 10 objects, squares of side 150, 100 keys each, all visible.
struct Scene {
    Animation animation{};
    std::vector<AnimObject> objects;
    std::vector<std::vector<TrackKey>> keys;
    std::vector<std::uint8_t> hidden;

    Scene() : objects(scene_objects + 1), keys(scene_objects + 1), hidden(scene_keys, 0)
    {
        std::memset(objects.data(), 0, sizeof(AnimObject) * objects.size());
        for (int k = 1; k <= scene_objects; ++k) {
            AnimObject& o = objects[k];
            o.picture = bitmap_create(side, side, nullptr);
            paint_sprite(o.picture, k);
            o.outline = square_outline(o.picture);
            keys[k] = wavy_keys(scene_keys, k);
            o.track = KeyTrack{keys[k].data(), scene_keys, 0, 0};
            track_setup(&o.track);
            o.hidden = hidden.data();
        }
        animation.frame_count = scene_keys;
        animation.object_count = scene_objects + 1;
        animation.objects = objects.data();
    }
    ~Scene()
    {
        for (AnimObject& o : objects)
            bitmap_free(o.picture);
    }
};

// Fractional frames spread over the whole animation, as the schedule produces them.
float scene_frame(std::int64_t i) { return static_cast<float>(std::fmod(i * 0.37, scene_keys - 1)); }

void BM_DrawAnimation(benchmark::State& state)
{
    Scene scene;
    Bitmap* target = bitmap_create(frame_w, frame_h, nullptr);
    std::int64_t i = 0;
    for (auto _ : state) {
        draw_animation(&scene.animation, target, scene_frame(i++));
        benchmark::DoNotOptimize(target->pixels);
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
    bitmap_free(target);
}
BENCHMARK(BM_DrawAnimation)->Unit(benchmark::kMicrosecond);

#if KVL_HAVE_ALLEGRO4
// The same scene through Allegro 4: the same track values, each sprite drawn turned straight
// into the frame with rotate_sprite (angle also in 1/256 turns, index 0 see-through).
void BM_DrawAnimation_Allegro4(benchmark::State& state)
{
    static const bool ready = install_allegro(SYSTEM_NONE, &errno, nullptr) == 0;
    if (!ready) {
        state.SkipWithError("Allegro could not start");
        return;
    }
    set_color_depth(8);
    Scene scene;
    BITMAP* frame = create_bitmap_ex(8, frame_w, frame_h);
    std::vector<BITMAP*> sprites;
    for (int k = 1; k <= scene_objects; ++k) {
        BITMAP* s = create_bitmap_ex(8, side, side);
        for (int y = 0; y < side; ++y) std::memcpy(s->line[y], scene.objects[k].picture->rows[y], side);
        sprites.push_back(s);
    }
    std::int64_t i = 0;
    for (auto _ : state) {
        const float f = scene_frame(i++);
        for (int k = 1; k <= scene_objects; ++k) {
            float x, y, a;
            track_eval(&scene.objects[k].track, f, &x, &y, &a);
            rotate_sprite(frame, sprites[k - 1], static_cast<int>(x), static_cast<int>(y), ftofix(a));
        }
        benchmark::DoNotOptimize(frame->line[0]);
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
    for (BITMAP* s : sprites) destroy_bitmap(s);
    destroy_bitmap(frame);
}
BENCHMARK(BM_DrawAnimation_Allegro4)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
