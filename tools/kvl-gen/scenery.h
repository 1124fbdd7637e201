// scenery.h -- still backdrops: scenery painted in screen pixels and cut into tiles.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "draw.h"
#include "scene.h"

// The show copies every object's whole square (one and a half times the picture's larger side,
// squared) on every pass, so a picture as wide as the frame would cost a square of 1200 x 1200
// pixels whatever it shows. Scenery is therefore painted once over the frame and cut at the given
// columns into tiles, each cropped to what it holds; a tile about as tall as it is wide costs
// the least for what it covers. Each tile carries the point "screen": where the frame's origin
// lies in its own pixels.
std::vector<Picture> cut_scenery(const std::vector<std::pair<Shape, Material>>& layers,
                                 const std::vector<int>& columns);

// Adds the tiles as pictures and objects named prefix + "1", "2", ... (drawn in that order,
// after every object added before) and returns their slots.
std::vector<int> add_scenery(SceneBuilder& sb, const std::string& prefix, const std::vector<Picture>& tiles);

// Puts each tile where it was painted, unturned.
void place_scenery(Frame& f, const std::vector<int>& slots);
