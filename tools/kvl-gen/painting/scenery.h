// scenery.h -- still backdrops: scenery painted over the frame and cut into tiles.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "painting/draw.h"
#include "rigging/scene.h"

// A see-through canvas the size of the show's frame, to paint scenery on in screen pixels.
Canvas scenery_canvas();
void paint_layers(Canvas& canvas, const std::vector<std::pair<Shape, Material>>& layers);

// Lays a picture on the canvas with its named point at `at`.
void stamp(Canvas& canvas, const Picture& picture, Vec2 at, const std::string& point);

// Rows top to bottom - 1 shade from `from` to `to` of a ramp, neighbouring shades mixed by an
// ordered dither. With from_clear the first step is see-through, so the band rises out of the
// backdrop colour (a glow at the horizon, the light of a lamp on a wall).
void paint_gradient(Canvas& canvas, int top, int bottom, int ramp, int from, int to, bool from_clear);

// The show keeps two squares for every object (one and a half times the picture's larger side,
// squared) and copies one whole on every pass, so a picture as wide as the frame would cost
// squares of 1200 x 1200 pixels whatever it shows. Scenery is therefore cut at the given columns
// into tiles, each cropped to what it holds; a tile about as tall as it is wide wastes the least.
// Each tile carries the point "screen": where the frame's origin lies in its pixels.
std::vector<Picture> cut_scenery(const Canvas& canvas, const std::vector<int>& columns);
// The same at the columns that make the squares smallest, counting each tile as
// scenery_tile_cost square pixels more for its own work in the show (its track, its bounds).
std::vector<Picture> cut_scenery(const Canvas& canvas);
constexpr long scenery_tile_cost = 20000;

// Adds the tiles as pictures and objects named prefix + "1", "2", ... (drawn in that order,
// after every object added before) and returns their slots.
std::vector<int> add_scenery(SceneBuilder& sb, const std::string& prefix, const std::vector<Picture>& tiles);

// Puts each tile where it was painted, unturned.
void place_scenery(Frame& f, const std::vector<int>& slots);
