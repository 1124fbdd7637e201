// media.h -- the show's package contents: the scenes of show_table(), their .ani entries and
// pictures, and the running order that plays them.
#pragma once
#include <string>
#include <vector>

#include "package/pack.h"
#include "rigging/scene.h"

// Every scene of show_table(), in show order.
std::vector<Scene> build_all_scenes();

// Every .ani entry ("fanclub.ani", ...) and every picture ("fanclub/k.pcx", ...) of the scenes,
// and the running order of show_table() as running_order_entry. false with the reason in *error
// when that order is not sound (a table that does not hold together).
bool package_files(const std::vector<Scene>& scenes, std::vector<PackFile>* files, std::string* error);

// One line of figures for a scene: objects, frames, figures and their pieces, the largest turn
// any object makes, distinct colours, how far the spline the show draws strays from the motion
// between keys (pixels, with the object and frame where it strays most; turn units), and the
// estimated drawing cost of its busiest moment beside the pass budget (cost.h).
std::string scene_summary(const Scene& scene);
