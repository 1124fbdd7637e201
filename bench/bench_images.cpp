// bench_images.cpp -- drawing one turned sprite into the 800x600 frame, and PCX decoding, side by
// side with the plain per-pixel rotation, Allegro 4, SDL_gfx and SDL_image in the same run.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "fixtures.h"
#include "image/bitmap.h"
#include "image/blit.h"
#include "image/pcx.h"
#include "image/rotate.h"
#include "package/package.h"
#include "rotate_reference.h"

#ifdef KVL_HAVE_ALLEGRO4
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>
#endif
#if defined(KVL_HAVE_SDL_GFX) || defined(KVL_HAVE_SDL_IMAGE)
#include <SDL.h>
#endif
#ifdef KVL_HAVE_SDL_GFX
#include <SDL_rotozoom.h>
#endif
#ifdef KVL_HAVE_SDL_IMAGE
#include <SDL_image.h>
#endif

namespace {

constexpr int frame_w = 800, frame_h = 600;

// A cut-out picture of side p: an opaque disc-like blob of many colours with a few holes, 0
// around it, as the show's sprites look.
std::vector<std::uint8_t> picture_pixels(int p)
{
    std::vector<std::uint8_t> px(std::size_t(p) * p, 0);
    // The disc's squared radius is 1.1 times (p/2)², so it reaches a little past the square's
    // edge. For p = 100: c = 49.5 and r2 = 2750, a radius of about 52.4, so the square's sides
    // clip the disc and only its corners stay 0.
    const double c = (p - 1) / 2.0, r2 = (p / 2.0) * (p / 2.0) * 1.1;
    for (int y = 0; y < p; ++y)
        for (int x = 0; x < p; ++x) {
            const double dx = x - c, dy = y - c;
            if (dx * dx + dy * dy > r2)
                continue;
            // A regular grid of holes: pixels whose (x/7 + y/5) is a multiple of 11 stay 0, so the
            // transparent test also runs inside the disc.
            if ((x / 7 + y / 5) % 11 == 0)
                continue;
            // Colours run from 1 to 255 and are never 0, so index 0 marks only the holes and the
            // outside.
            px[std::size_t(y) * p + x] = std::uint8_t(1 + (x * 3 + y * 5) % 255);
        }
    return px;
}

// One scene: the square sprite with its picture centred (as the loader builds it), the work
// square, the frame, and where the sprite's centre lands.
struct Scene {
    int side, pic;
    Bitmap* sprite;
    RotateOutline outline;   // found once, as the loader finds it
    Bitmap* work;
    Bitmap* frame;
    std::vector<std::uint8_t> picture;
    int x, y;          // top-left of the work square in the frame
    int cx, cy;        // the sprite's centre in the frame
};

// placement 0: wholly inside the frame; 1: centre near the bottom-left corner, most of the
// sprite outside.
Scene make_scene(int side, int placement)
{
    Scene s{};
    s.side = side;
    // The picture is two thirds of the square, with margins left for turning. For side 150, pic =
    // 100 and off = 25.
    s.pic = side * 2 / 3;
    s.picture = picture_pixels(s.pic);
    s.sprite = bitmap_create(side, side, nullptr);
    s.work = bitmap_create(side, side, nullptr);
    s.frame = bitmap_create(frame_w, frame_h, nullptr);
    const int off = (side - s.pic) / 2;
    for (int y = 0; y < s.pic; ++y)
        std::memcpy(s.sprite->rows[off + y] + off, &s.picture[std::size_t(y) * s.pic], s.pic);
    s.outline = square_outline(s.sprite);
    if (placement == 0) {
        s.cx = frame_w / 2;
        s.cy = frame_h / 2;
    } else {
        // For side 150 the centre is (25, 575). The square's top-left is then (-50, 500), so its
        // left 50 columns and bottom 50 rows fall outside the 800x600 frame.
        s.cx = side / 6;
        s.cy = frame_h - side / 6;
    }
    // x and y place the work square so that its centre lands on (cx, cy). For placement 0 and side
    // 150 this is (325, 225).
    s.x = s.cx - side / 2;
    s.y = s.cy - side / 2;
    return s;
}

void free_scene(Scene& s)
{
    bitmap_free(s.sprite);
    bitmap_free(s.work);
    bitmap_free(s.frame);
}

// Fractional angles spread over whole turns, both ways.
float angle_at(std::int64_t k) { return -300.0f + 6.283f * float(k % 97) + 0.37f; }

// The transparent copy as a plain byte loop, the counterpart of the plain rotation.
void plain_transparent_blit(const Bitmap* src, Bitmap* dst, int dst_x, int dst_y)
{
    for (int j = 0; j < src->height; ++j) {
        const int y = dst_y + j;
        // Rows are clipped before the inner loop, so a row that lies wholly outside the frame
        // costs nothing per pixel.
        if (y < 0 || y >= dst->height)
            continue;
        for (int i = 0; i < src->width; ++i) {
            const int x = dst_x + i;
            // Each pixel is tested on its own for clipping and for index 0, which is the per-pixel
            // cost the other paths are compared against.
            if (x >= 0 && x < dst->width && src->rows[j][i] != 0)
                dst->rows[y][x] = src->rows[j][i];
        }
    }
}

void set_labels(benchmark::State& state)
{
    state.SetLabel("side " + std::to_string(state.range(0)) +
                   (state.range(1) == 0 ? ", inside" : ", partly outside"));
}

// The frame is never cleared between iterations, so each turned sprite is drawn over the last. The
// outline found in make_scene is passed to rotate_place on every call.
void BM_TurnedSprite_Ours(benchmark::State& state)
{
    Scene s = make_scene(int(state.range(0)), int(state.range(1)));
    std::int64_t k = 0;
    for (auto _ : state) {
        const RotatePlacement placed = rotate_place(s.sprite, &s.outline, angle_at(k++), s.x, s.y);
        // The range 0 to frame height hands every frame row to the drawing, so one call draws the
        // whole sprite.
        rotate_draw_rows(placed, s.frame, 0, s.frame->height);
        benchmark::DoNotOptimize(s.frame->pixels);
        benchmark::ClobberMemory();
    }
    set_labels(state);
    free_scene(s);
}

void BM_TurnedSprite_Plain(benchmark::State& state)
{
    Scene s = make_scene(int(state.range(0)), int(state.range(1)));
    std::int64_t k = 0;
    for (auto _ : state) {
        // Two passes per iteration: the whole square is turned into the work bitmap, then copied
        // with 0 as transparent.
        rotate_bitmap_reference(s.work, s.sprite, angle_at(k++));
        plain_transparent_blit(s.work, s.frame, s.x, s.y);
        benchmark::DoNotOptimize(s.frame->pixels);
        benchmark::ClobberMemory();
    }
    set_labels(state);
    free_scene(s);
}

void BM_RotateOnly_Ours(benchmark::State& state)
{
    Scene s = make_scene(int(state.range(0)), 0);
    std::int64_t k = 0;
    for (auto _ : state) {
        // Only the turn into the work square is timed; the frame and the placement play no part.
        rotate_bitmap(s.work, s.sprite, angle_at(k++));
        benchmark::DoNotOptimize(s.work->pixels);
        benchmark::ClobberMemory();
    }
    state.SetLabel("side " + std::to_string(state.range(0)));
    free_scene(s);
}

void BM_RotateOnly_Plain(benchmark::State& state)
{
    Scene s = make_scene(int(state.range(0)), 0);
    std::int64_t k = 0;
    for (auto _ : state) {
        rotate_bitmap_reference(s.work, s.sprite, angle_at(k++));
        benchmark::DoNotOptimize(s.work->pixels);
        benchmark::ClobberMemory();
    }
    state.SetLabel("side " + std::to_string(state.range(0)));
    free_scene(s);
}

// Three sides times two placements give six runs of each benchmark that applies this.
void sprite_args(benchmark::internal::Benchmark* b)
{
    for (int side : {60, 150, 300})
        for (int placement : {0, 1})
            b->Args({side, placement});
}

BENCHMARK(BM_TurnedSprite_Ours)->Apply(sprite_args);
BENCHMARK(BM_TurnedSprite_Plain)->Apply(sprite_args);
BENCHMARK(BM_RotateOnly_Ours)->Arg(60)->Arg(150)->Arg(300);
BENCHMARK(BM_RotateOnly_Plain)->Arg(60)->Arg(150)->Arg(300);

#ifdef KVL_HAVE_ALLEGRO4
bool allegro_ready()
{
    // The lambda runs once, on first use, and its result is kept. If it fails, every later call
    // returns false without trying again. atexit lets Allegro register its own shutdown.
    static const bool ready = [] {
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
            return false;
        set_color_depth(8);
        return true;
    }();
    return ready;
}

// The bare picture as an 8-bit memory bitmap, drawn with 0 as the mask colour.
BITMAP* allegro_picture(const Scene& s)
{
    // Only the bare picture is copied, not the padded square, so Allegro turns pic x pic pixels.
    BITMAP* b = create_bitmap_ex(8, s.pic, s.pic);
    for (int y = 0; y < s.pic; ++y)
        std::memcpy(b->line[y], &s.picture[std::size_t(y) * s.pic], s.pic);
    return b;
}

void BM_TurnedSprite_AllegroRotate(benchmark::State& state)
{
    if (!allegro_ready()) {
        state.SkipWithError("install_allegro failed");
        return;
    }
    Scene s = make_scene(int(state.range(0)), int(state.range(1)));
    BITMAP* pic = allegro_picture(s);
    BITMAP* frame = create_bitmap_ex(8, frame_w, frame_h);
    clear_to_color(frame, 0);
    std::int64_t k = 0;
    for (auto _ : state) {
        // rotate_sprite takes the top-left of the unturned picture and turns it about its centre,
        // so subtracting pic/2 puts that centre on (cx, cy). ftofix makes the Allegro fixed-point
        // angle, in 256ths of a turn.
        rotate_sprite(frame, pic, s.cx - s.pic / 2, s.cy - s.pic / 2, ftofix(angle_at(k++)));
        benchmark::DoNotOptimize(frame->line[0]);
        benchmark::ClobberMemory();
    }
    set_labels(state);
    destroy_bitmap(pic);
    destroy_bitmap(frame);
    free_scene(s);
}

void BM_TurnedSprite_AllegroPivot(benchmark::State& state)
{
    if (!allegro_ready()) {
        state.SkipWithError("install_allegro failed");
        return;
    }
    Scene s = make_scene(int(state.range(0)), int(state.range(1)));
    BITMAP* pic = allegro_picture(s);
    BITMAP* frame = create_bitmap_ex(8, frame_w, frame_h);
    clear_to_color(frame, 0);
    std::int64_t k = 0;
    for (auto _ : state) {
        // pivot_sprite puts the picture's point (pic/2, pic/2) on (cx, cy), the same centre as the
        // rotate_sprite run.
        pivot_sprite(frame, pic, s.cx, s.cy, s.pic / 2, s.pic / 2, ftofix(angle_at(k++)));
        benchmark::DoNotOptimize(frame->line[0]);
        benchmark::ClobberMemory();
    }
    set_labels(state);
    destroy_bitmap(pic);
    destroy_bitmap(frame);
    free_scene(s);
}

BENCHMARK(BM_TurnedSprite_AllegroRotate)->Apply(sprite_args);
BENCHMARK(BM_TurnedSprite_AllegroPivot)->Apply(sprite_args);
#endif

#if defined(KVL_HAVE_SDL_GFX) || defined(KVL_HAVE_SDL_IMAGE)
SDL_Surface* surface_8bit(int w, int h)
{
    // The palette matches the one bare_sdl loads, so every 8-bit surface maps its indices alike.
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
    SDL_Color colors[256];
    for (int k = 0; k < 256; ++k)
        colors[k] = {Uint8(k), Uint8(255 - k), Uint8(k / 2), 0};
    SDL_SetColors(s, colors, 0, 256);
    return s;
}
#endif

#ifdef KVL_HAVE_SDL_GFX
// rotozoomSurface makes a new turned surface each call (zoom 1, no smoothing); a colour-keyed
// SDL_BlitSurface puts it on the frame, centred where the sprite's centre lands.
void BM_TurnedSprite_SdlGfx(benchmark::State& state)
{
    Scene s = make_scene(int(state.range(0)), int(state.range(1)));
    SDL_Surface* pic = surface_8bit(s.pic, s.pic);
    SDL_LockSurface(pic);
    for (int y = 0; y < s.pic; ++y)
        std::memcpy(static_cast<Uint8*>(pic->pixels) + y * pic->pitch,
                    &s.picture[std::size_t(y) * s.pic], s.pic);
    SDL_UnlockSurface(pic);
    SDL_Surface* frame = surface_8bit(frame_w, frame_h);
    std::int64_t k = 0;
    for (auto _ : state) {
        // The angle is in 256ths of a turn, like Allegro's. Scaling by 360/256 gives degrees, and
        // the minus sign reverses rotozoomSurface's turning direction. Making the surface is
        // inside the timed loop.
        SDL_Surface* turned = rotozoomSurface(pic, -angle_at(k++) * 360.0 / 256.0, 1.0, SMOOTHING_OFF);
        SDL_SetColorKey(turned, SDL_SRCCOLORKEY, 0);
        // The turned surface grows with the angle, so it is centred by its own width and height
        // each time. SDL_BlitSurface reads only x and y from this rectangle.
        SDL_Rect at = {Sint16(s.cx - turned->w / 2), Sint16(s.cy - turned->h / 2), 0, 0};
        SDL_BlitSurface(turned, nullptr, frame, &at);
        // The surface made in this iteration is freed here, so memory does not grow across
        // iterations.
        SDL_FreeSurface(turned);
        benchmark::DoNotOptimize(frame->pixels);
        benchmark::ClobberMemory();
    }
    set_labels(state);
    SDL_FreeSurface(pic);
    SDL_FreeSurface(frame);
    free_scene(s);
}

BENCHMARK(BM_TurnedSprite_SdlGfx)->Apply(sprite_args);
#endif

// PCX decoding: a 640x480 picture of bands, runs and noise, stored in a package file.
struct PcxFixture {
    Bytes file;
    std::string package;
    PcxFixture()
    {
        const int w = 640, h = 480;
        Bytes pixels(std::size_t(w) * h);
        std::uint32_t seed = 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A linear congruential step. Its top byte, seed >> 24, fills the noise bands.
                seed = seed * 1664525u + 1013904223u;
                // Bands are 16 rows high and 80 columns wide, and cycle through three kinds: 0
                // gives runs of index 0, 1 a slow gradient, 2 noise. For example x = 0..79, y =
                // 0..15 is kind 0, and x = 80 in the same rows is kind 1.
                const int kind = (y / 16 + x / 80) % 3;
                pixels[std::size_t(y) * w + x] = std::uint8_t(
                    kind == 0 ? 0 : kind == 1 ? 1 + (x / 12 + y) % 255 : 1 + (seed >> 24) % 255);
            }
        file = pcx_picture(w, h, pixels);
        package = "/tmp/kvl-bench-" + std::to_string(getpid()) + "-pcx.dat";
        // The PCX sits in a package file whose name carries the process id, so two runs at once do
        // not share a file. The destructor removes it.
        const Bytes pkg = package_bytes({{"bench/pic.pcx", file}});
        FILE* f = std::fopen(package.c_str(), "wb");
        std::fwrite(pkg.data(), 1, pkg.size(), f);
        std::fclose(f);
    }
    ~PcxFixture() { std::remove(package.c_str()); }
};

PcxFixture& pcx_fixture()
{
    // Built on first use, once per process, and destroyed at exit. The decoding benchmarks share
    // the same picture and package.
    static PcxFixture fixture;
    return fixture;
}


void BM_PcxDecode_Ours(benchmark::State& state)
{
    PcxFixture& fx = pcx_fixture();
    // The package is opened before every run of this benchmark, and load_pcx then finds the
    // picture by its name inside it.
    if (!package_open(fx.package.c_str())) {
        state.SkipWithError("package_open failed");
        return;
    }
    Palette pal{};
    pcx_report_pictures(0);   // the report holds standard output
    for (auto _ : state) {
        Bitmap* b = load_pcx("bench/pic.pcx", &pal);
        benchmark::DoNotOptimize(b);
        bitmap_free(b);
    }
    // The bytes counted are those of the encoded PCX, so the rate reads as compressed input per
    // second.
    state.SetBytesProcessed(state.iterations() * std::int64_t(fx.file.size()));
    state.SetLabel("640x480, " + std::to_string(fx.file.size()) + " bytes");
}

BENCHMARK(BM_PcxDecode_Ours);

#ifdef KVL_HAVE_SDL_IMAGE
void BM_PcxDecode_SdlImage(benchmark::State& state)
{
    PcxFixture& fx = pcx_fixture();
    for (auto _ : state) {
        // SDL_image decodes from memory, with no package or file reading. The 1 makes it free the
        // RWops itself.
        SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(fx.file.data(), int(fx.file.size())), 1);
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(fx.file.size()));
    state.SetLabel("640x480, " + std::to_string(fx.file.size()) + " bytes");
}

BENCHMARK(BM_PcxDecode_SdlImage);
#endif

} // namespace

BENCHMARK_MAIN();
