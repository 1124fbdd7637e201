// cost.h -- what drawing a scene costs the show on each pass, estimated from its objects.
#pragma once
#include "rigging/scene.h"

// The show's renderer copies the whole square of an unturned object and then its picture, where
// it lies on the frame, onto the frame; for a turned object it clears the square and samples
// every picture pixel through the turn. Timing the renderer on every other frame of every scene,
// of the show as it was before the scenes had backdrops and as it is now, fits
//     microseconds = 17.5 + 0.027 still + 0.068 copied + 0.100 turned + 0.578 sampled
// with still and turned the thousands of square pixels of unturned and turned objects, copied
// the thousands of picture pixels of unturned objects on the frame, and sampled those of turned
// ones, within about 6 us (on the development machine under a load of about 5). The estimate
// ranks scenes and moments; bench/README.md holds what the drawing measures.
struct SceneCost {
    double estimate_us = 0;   // at the busiest moment
    int frame = 0;            // that moment lies between this frame and the next
    long still_kpx = 0, copied_kpx = 0, turned_kpx = 0, sampled_kpx = 0;
};

// The busiest moment of a scene: the one half way between two frames with the largest estimate.
// An object counts as turned there when any of the four keys that shape its spline has an angle.
SceneCost scene_cost(const Scene& scene);

// No scene may cost more at its busiest than the show's busiest moment did before the scenes had
// backdrops (the fireside, estimated at 138 us; measured at 0.41 of a present-only pass): the
// backdrops make no pass slower than the slowest the show had.
constexpr double pass_budget_us = 138;
