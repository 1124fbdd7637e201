// media.h -- the show's package contents: twelve scenes, their .ani entries and pictures.
#pragma once
#include <string>
#include <vector>

#include "package/pack.h"
#include "scene.h"

// Scene `index` of the show (0-11, in show order).
Scene build_scene(int index);
std::vector<Scene> build_all_scenes();

// Frames the generator gives animation `index`: more than the schedule names and at least 48,
// and about six per second in its last schedule row.
int scene_frame_count(int index);

// Every .ani entry ("fanclub.ani", ...) and every picture ("fanclub/k.pcx", ...) of the scenes.
std::vector<PackFile> package_files(const std::vector<Scene>& scenes);

// One line of figures for a scene: objects, frames, figures and their pieces, the largest turn
// any object makes, distinct colours, how far the spline the show draws strays from the motion
// between keys (pixels, with the object and frame where it strays most; turn units), and the
// estimated drawing cost of its busiest moment beside the pass budget (cost.h).
std::string scene_summary(const Scene& scene);
