// cost.cpp -- the drawing cost estimate of a scene.
#include "cost.h"

#include <algorithm>

#include "rigging/staging.h"

SceneCost scene_cost(const Scene& s)
{
    // The square area and the count of nonzero picture pixels depend only on the picture, so they
    // are worked out once per object rather than per frame.
    std::vector<long> square(s.objects.size()), sampled(s.objects.size());
    for (std::size_t k = 0; k < s.objects.size(); ++k) {
        const Canvas& img = s.pictures.at(s.objects[k].name).img;
        const long side = animation_square_side(img.w, img.h);
        square[k] = side * side;
        sampled[k] = static_cast<long>(std::count_if(img.px.begin(), img.px.end(), [](std::uint8_t v) { return v != 0; }));
    }
    // The part of an unturned picture that lands on the frame when its square is at (x, y).
    auto on_frame = [&](std::size_t k, int j) {
        const Canvas& img = s.pictures.at(s.objects[k].name).img;
        const int side = animation_square_side(img.w, img.h);
        // The picture sits centred in its square: a side of 64 and a width of 40 put its left edge
        // 12 pixels right of the object's x.
        const long x0 = static_cast<long>(s.objects[k].x[j]) + (side - img.w) / 2;
        const long y0 = static_cast<long>(s.objects[k].y[j]) + (side - img.h) / 2;
        // The covered width is the picture's span cut to [0, frame_width]; a picture wholly off
        // the frame gives 0 or less, which counts as no pixels.
        const long w = std::min<long>(frame_width, x0 + img.w) - std::max(0L, x0);
        const long h = std::min<long>(frame_height, y0 + img.h) - std::max(0L, y0);
        return w > 0 && h > 0 ? w * h : 0;
    };
    SceneCost busiest;
    // Each moment lies between frame j and frame j+1, so a scene of fewer than two frames leaves
    // the default cost of 0 us at frame 0.
    for (int j = 0; j + 1 < s.frame_count; ++j) {
        long still = 0, copied = 0, turned = 0, samples = 0;
        for (std::size_t k = 0; k < s.objects.size(); ++k) {
            const SceneObject& o = s.objects[k];
            if (o.hidden[j]) continue;
            bool turns = false;
            // The keys j-1 to j+2 that shape the spline, clipped to the frames that exist; any
            // nonzero angle among them makes the object turned.
            for (int i = std::max(0, j - 1); i <= std::min(s.frame_count - 1, j + 2); ++i) turns = turns || o.angle[i] != 0;
            if (turns) {
                turned += square[k];
                samples += sampled[k];
            } else {
                still += square[k];
                copied += on_frame(k, j);
            }
        }
        const double us = 17.5 + 0.027e-3 * still + 0.068e-3 * copied + 0.100e-3 * turned + 0.578e-3 * samples;
        // Only a strictly larger estimate replaces the busiest, so on a tie the earliest moment
        // stays. The pixel counts are stored in whole thousands, truncated.
        if (us > busiest.estimate_us) busiest = {us, j, still / 1000, copied / 1000, turned / 1000, samples / 1000};
    }
    return busiest;
}
