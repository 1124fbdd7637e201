// bench_scenes.cpp -- the drawing of every scene at every moment half way between two of its
// frames, and the busiest of those moments beside a present-only pass: what the pass budget of
// the scenes is held to. KVL_REFERENCE_SHOW may name the folder of another generated show (one
// from before a change, say); its scenes are then measured in the same run, so the two compare
// under the same load.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "anim/render.h"
#include "display/display.h"
#include "image/pcx.h"
#include "show/show.h"

namespace {


// The generated show (0) and the reference show (1) when one is named, loaded once; a frame
// bitmap to draw into; the dummy display for presenting.
struct Shows {
    ShowState show[2];
    bool loaded[2] = {false, false};
    std::string error[2];
    Bitmap* frame = nullptr;
    bool display = false;
};

Shows& shows()
{
    static Shows s;
    if (s.frame)
        return s;
    const char* dirs[2] = {std::getenv("KVL_SHOW_DIR"), std::getenv("KVL_REFERENCE_SHOW")};
    const std::string folders[2] = {dirs[0] && *dirs[0] ? dirs[0] : KVL_SHOW_DIR, dirs[1] ? dirs[1] : ""};
    for (int k = 0; k < 2; ++k) {
        if (folders[k].empty())
            continue;
        pcx_report_pictures(0);   // the report holds standard output
        ShowError error;
        s.loaded[k] = show_load(&s.show[k], (folders[k] + "/kvl.dat").c_str(), &error) == 1;
        s.error[k] = error.message;
    }
    s.frame = bitmap_create(display_width, display_height, nullptr);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    s.display = display_init() && open_display(DisplaySettings{}, s.frame);
    return s;
}

// Presenting alone: the frame presented through the SDL display (the back surface over it
// blitted onto the screen surface and flipped).
void BM_PresentOnly(benchmark::State& state)
{
    if (!shows().display) {
        state.SkipWithError(("no dummy display: " + std::string(display_error())).c_str());
        return;
    }
    for (auto _ : state) {
        present_frame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PresentOnly)->Unit(benchmark::kMicrosecond);

// One iteration draws the scene once at each moment half way between two frames, each moment
// cleared and timed on its own. The time is the mean over the moments; the counter busiest_us
// is the slowest moment, each moment counted by its fastest drawing over all iterations (which
// leaves out the moments when another process had the processor), and busiest_frame where it is.
void BM_Scene(benchmark::State& state)
{
    Shows& s = shows();
    const int which = static_cast<int>(state.range(0)), scene = static_cast<int>(state.range(1));
    if (!s.loaded[which]) {
        state.SkipWithError(("the show cannot be used: " + s.error[which]).c_str());
        return;
    }
    Animation* a = s.show[which].animations[scene];
    const int moments = std::max(1, a->frame_count - 1);
    std::vector<double> fastest(moments, 1e30);
    for (auto _ : state)
        for (int j = 0; j < moments; ++j) {
            const auto t0 = std::chrono::steady_clock::now();
            std::memset(s.frame->pixels, 0, std::size_t(display_width) * display_height);
            draw_animation(a, s.frame, j + 0.5f);
            benchmark::ClobberMemory();
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            fastest[j] = std::min(fastest[j], us);
        }
    const auto busiest = std::max_element(fastest.begin(), fastest.end());
    state.counters["busiest_us"] = *busiest;
    state.counters["busiest_frame"] = static_cast<double>(busiest - fastest.begin()) + 0.5;
    state.counters["moments"] = moments;
    state.SetLabel(show_animation_names[scene]);
    state.SetItemsProcessed(state.iterations() * moments);
}

// The reference show's scenes are there only when one is named.
void scene_args(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"reference", "scene"});
    const char* reference = std::getenv("KVL_REFERENCE_SHOW");
    for (int which = 0; which < (reference && *reference ? 2 : 1); ++which)
        for (int scene = 0; scene < show_animation_count; ++scene)
            b->Args({which, scene});
}
BENCHMARK(BM_Scene)->Apply(scene_args)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
