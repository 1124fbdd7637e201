// show_fixture.h -- a small package holding the twelve animations the show loads, each with its
// own palette and one object, for driver tests.
#pragma once
#include <string>

#include "driver/demo.h"
#include "fixtures.h"

// Colour k of animation a: distinct per animation, index 0 black.
inline Bytes show_fixture_palette(int a)
{
    Bytes pal;
    for (int k = 0; k < 256; ++k) {
        pal.push_back(k == 0 ? 0 : std::uint8_t(k));
        pal.push_back(k == 0 ? 0 : std::uint8_t((k * 3 + a * 40) & 255));
        pal.push_back(k == 0 ? 0 : std::uint8_t(255 - a * 20));
    }
    return pal;
}

// Frames per animation: one more than the largest frame the schedule asks for, at least 30.
inline FixtureEntries show_fixture_entries()
{
    FixtureEntries entries;
    for (int a = 0; a < show_animation_count; ++a) {
        const std::string name = show_animation_names[a];
        const std::string folder = "f" + std::to_string(a);
        const int frames = 30;
        Bytes pixels(20 * 12);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(1 + (i + a) % 200);
        const Bytes pal = show_fixture_palette(a);
        entries.push_back({folder + "/box.pcx", pcx_picture(20, 12, pixels, &pal)});
        AniObjectSpec box;
        box.name = "box";
        for (int j = 0; j < frames; ++j) {
            box.x.push_back(100.0f + 10.0f * j);
            box.y.push_back(50.0f + 5.0f * a);
            box.angle.push_back(4.0f * j);
        }
        entries.push_back({name, ani_file(folder, frames, {box})});
    }
    return entries;
}
