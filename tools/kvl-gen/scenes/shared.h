// shared.h -- what several scene sources share. Each scene is one file, NAME.cpp, named by its
// entry in the show's table; its build function is declared beside its line of the table
// (show_table.cpp), and a helper that only it uses stays in its file.
#pragma once
#include <cmath>
#include <utility>
#include <vector>

#include "painting/draw.h"
#include "rigging/parts.h"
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

// The show's grandma, the same woman in every scene she is in: her round face with pink cheeks
// and glasses, her silver bun, her lilac dress with red flowers and, always, the red dotted scarf
// knotted at her collar. A scene puts her colours into its palette at ramps of its choosing and
// takes her look with those ramps; only her size and where she looks change from scene to scene.
struct GrandmaColours {
    Rgb skin{240, 192, 160}, hair{224, 224, 234}, dress{172, 128, 222}, scarf{226, 46, 58}, stockings{214, 178, 160},
        shoes{96, 58, 70}, blush{244, 128, 140};
};
inline constexpr GrandmaColours grandma_colours{};

// The ramps of a scene's palette that carry her colours.
struct GrandmaRamps {
    int skin, hair, dress, scarf, stockings, shoes, blush;
};
PersonLook grandma_look(const GrandmaRamps& ramps, double scale);
