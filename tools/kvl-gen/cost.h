// cost.h -- what drawing a scene costs the show on each pass, estimated from its objects.
#pragma once
#include "scene.h"

// The show's renderer copies the whole square of an unturned object and, for a turned one,
// clears its square and samples every picture pixel through the turn. Timing the renderer on the
// show's own scenes (every third frame of every scene, on the development machine) fits
//     microseconds = 29 + 0.05 still + 0.13 turned + 0.81 sampled
// with still and turned the thousands of square pixels of unturned and turned objects and sampled
// the thousands of picture pixels turned, within about 15 us. The estimate ranks scenes and
// moments; bench/README.md holds what the drawing measures.
struct SceneCost {
    double estimate_us = 0;   // at the busiest moment
    int frame = 0;            // that moment lies between this frame and the next
    long still_kpx = 0, turned_kpx = 0, sampled_kpx = 0;
};

// The busiest moment of a scene: the one half way between two frames with the largest estimate.
// An object counts as turned there when any of the four keys that shape its spline has an angle.
SceneCost scene_cost(const Scene& scene);

// No scene may cost more at its busiest than the show's busiest moments did before the scenes had
// backdrops (the park and the fireside, estimated at 189 and 188 us; the fireside measured 0.43
// of a present-only pass): the backdrops make no pass slower than the slowest the show had.
constexpr double pass_budget_us = 190;
