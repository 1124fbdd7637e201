// shared.h -- what several scene sources share. Each scene is one file, NAME.cpp, named by its
// entry in the show's table; its build function is declared beside its line of the table
// (show_table.cpp), and a helper that only it uses stays in its file.
#pragma once
#include <cmath>
#include <utility>
#include <vector>

#include "painting/draw.h"
#include "rigging/scene.h"

// A picture's shapes with their materials, painted in order (picture_of, paint_layers).
using Layers = std::vector<std::pair<Shape, Material>>;

// Fractional part in [0, 1).
inline double cycle(double v) { return v - std::floor(v); }

// A letter picture with its "base" point at the middle of its baseline, so letters of one word
// line up.
Picture draw_letter(char c, double pitch, double radius, const struct Material& m);
// A fruit tree, its "root" point at the foot of the trunk.
Picture draw_tree(int trunk, int leaves, int fruit);
