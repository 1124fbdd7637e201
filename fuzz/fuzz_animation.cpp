// fuzz_animation.cpp -- any bytes as a package: every .ani entry in it is loaded with its pictures
// and, when it loads, drawn at a few frames into a small bitmap and into an 800x600 frame.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "anim/animation.h"
#include "anim/render.h"
#include "anim_fixtures.h"
#include "fuzz_common.h"
#include "image/pcx.h"
#include "package/package.h"

namespace {

void check_loaded(const Animation& a)
{
    FUZZ_REQUIRE(a.frame_count >= 0 && a.frame_count <= 65535);
    FUZZ_REQUIRE(a.object_count >= 0 && a.object_count <= 65535);
    FUZZ_REQUIRE(a.objects != nullptr);
    for (int k = 1; k < a.object_count; ++k) {
        const AnimObject& o = a.objects[k];
        FUZZ_REQUIRE(o.picture && o.hidden && o.x && o.y && o.angle);
        FUZZ_REQUIRE(o.outline.width == o.outline.height && o.outline.width >= o.picture->width &&
                     o.outline.height >= o.picture->height);
        FUZZ_REQUIRE(o.track.key_count == a.frame_count && o.track.loop == 0 && o.track.repeat == 0);
        FUZZ_REQUIRE(o.x[a.frame_count] == 0.0f && o.y[a.frame_count] == 0.0f && o.angle[a.frame_count] == 0.0f);
    }
}

void draw(Animation* a, Bitmap* small, Bitmap* frame)
{
    const float f = static_cast<float>(a->frame_count);
    const float frames[] = {0.0f, 0.5f, f - 1.0f, f - 0.25f, f, -3.0f, 1e9f,
                            std::numeric_limits<float>::quiet_NaN()};
    for (float t : frames) {
        draw_animation(a, small, t);
        draw_animation(a, frame, t);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The decoder prints a line per picture; thousands of them a second would only slow the run.
    pcx_report_pictures(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Bitmap* small = bitmap_create(61, 47, nullptr);
    static Bitmap* frame = bitmap_create(800, 600, nullptr);

    const std::string path = memory_file(data, size);
    if (!package_open(path.c_str()) || declares_large_picture(data, size)) return 0;
    const PackageEntry* entries = package_entries();
    int loaded = 0;
    for (int i = 0; i < package_entry_count() && loaded < 3; ++i) {
        if (!ends_with(entries[i].name, ".ani")) continue;
        ++loaded;
        AnimationPtr a(load_animation(entries[i].name));
        if (!a) continue;
        check_loaded(*a);
        draw(a.get(), small, frame);
    }
    return 0;
}
