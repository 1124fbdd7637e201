// cost.cpp -- the drawing cost estimate of a scene.
#include "cost.h"

#include <algorithm>

SceneCost scene_cost(const Scene& s)
{
    std::vector<long> square(s.objects.size()), picture(s.objects.size());
    for (std::size_t k = 0; k < s.objects.size(); ++k) {
        const Canvas& img = s.pictures.at(s.objects[k].name).img;
        const long side = square_side(img.w, img.h);
        square[k] = side * side;
        picture[k] = static_cast<long>(std::count_if(img.px.begin(), img.px.end(), [](std::uint8_t v) { return v != 0; }));
    }
    SceneCost busiest;
    for (int j = 0; j + 1 < s.frame_count; ++j) {
        long still = 0, turned = 0, sampled = 0;
        for (std::size_t k = 0; k < s.objects.size(); ++k) {
            const SceneObject& o = s.objects[k];
            if (o.hidden[j]) continue;
            bool turns = false;
            for (int i = std::max(0, j - 1); i <= std::min(s.frame_count - 1, j + 2); ++i) turns = turns || o.angle[i] != 0;
            (turns ? turned : still) += square[k];
            if (turns) sampled += picture[k];
        }
        const double us = 29 + 0.05e-3 * still + 0.13e-3 * turned + 0.81e-3 * sampled;
        if (us > busiest.estimate_us) busiest = {us, j, still / 1000, turned / 1000, sampled / 1000};
    }
    return busiest;
}
