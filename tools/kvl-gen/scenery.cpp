// scenery.cpp -- painting scenery over the frame and cutting it into tiles.
#include "scenery.h"

#include <cassert>
#include <cmath>

#include "staging.h"

// A blank canvas the size of the frame, so scenery painted on it uses the frame's own pixel
// coordinates, which is what lets cut_scenery record each tile's "screen" point as a plain offset.
Canvas scenery_canvas() { return Canvas(frame_width, frame_height); }

void paint_layers(Canvas& canvas, const std::vector<std::pair<Shape, Material>>& layers)
{
    // Layers are painted one after another in list order.
    for (const auto& [shape, m] : layers) paint(canvas, shape, m);
}

// Copies the picture so that its named point lands on `at`, rounded to whole pixels. For example,
// a point at (10, 20) stamped at (120, 528) puts the picture's top-left pixel at (110, 508).
// Pixels of value 0 are skipped, so the canvas shows through them.
void stamp(Canvas& canvas, const Picture& picture, Vec2 at, const std::string& point)
{
    const Vec2 p = picture.point(point);
    const int x0 = static_cast<int>(std::lround(at.x - p.x)), y0 = static_cast<int>(std::lround(at.y - p.y));
    for (int y = 0; y < picture.img.h; ++y)
        for (int x = 0; x < picture.img.w; ++x)
            if (picture.img.at(x, y)) canvas.set(x0 + x, y0 + y, picture.img.at(x, y));
}

// Fills rows top to bottom, clipped to the canvas, with levels of one ramp running from `from` to
// `to`, dithered by a 4x4 ordered pattern. With from_clear, one extra step is added and level 0
// paints 0. For example, from 10 to 14 gives steps = 5: level 0 is clear and levels 1 to 5 are
// ramp levels 10 to 14.
void paint_gradient(Canvas& canvas, int top, int bottom, int ramp, int from, int to, bool from_clear)
{
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const int steps = std::abs(to - from) + (from_clear ? 1 : 0);
    const int dir = to >= from ? 1 : -1;
    for (int y = std::max(0, top); y < std::min(canvas.h, bottom); ++y) {
        const double u = (y + 0.5 - top) / (bottom - top) * steps;
        for (int x = 0; x < canvas.w; ++x) {
            // The pattern adds a threshold of 1/32 to 31/32 to the row's fractional position, so
            // the share of pixels that reach the next level grows with the fraction.
            const int level = std::min(steps, static_cast<int>(u + (bayer[y % 4][x % 4] + 0.5) / 16));
            const int k = from_clear ? level - 1 : level;
            canvas.set(x, y, k < 0 ? 0 : ramp_index(ramp, from + dir * k));
        }
    }
}

// Columns must hold at least two edges. Each neighbouring pair [x0, x1) becomes a full-height
// tile.
std::vector<Picture> cut_scenery(const Canvas& canvas, const std::vector<int>& columns)
{
    assert(columns.size() >= 2);
    std::vector<Picture> tiles;
    for (std::size_t k = 0; k + 1 < columns.size(); ++k) {
        const int x0 = columns[k], x1 = columns[k + 1];
        Picture tile;
        tile.img = Canvas(x1 - x0, canvas.h);
        for (int y = 0; y < canvas.h; ++y)
            for (int x = x0; x < x1; ++x) tile.img.set(x - x0, y, canvas.at(x, y));
        // The point is set in the uncropped tile's pixels, where the frame's origin lies x0 pixels
        // left of the tile's left edge. Crop runs after that.
        tile.points["screen"] = {-static_cast<double>(x0), 0};
        tiles.push_back(crop(tile));
    }
    return tiles;
}

// Tries 1 to 16 equal-width columns and keeps the cheapest. Edges come from integer division: for
// w = 800 and n = 3 they are 0, 266, 533 and 800. Because the test is a strict less-than, a tie
// keeps the smaller count.
std::vector<Picture> cut_scenery(const Canvas& canvas)
{
    std::vector<Picture> best;
    long best_cost = 0;
    for (int n = 1; n <= 16; ++n) {
        std::vector<int> columns;
        for (int k = 0; k <= n; ++k) columns.push_back(canvas.w * k / n);
        std::vector<Picture> tiles = cut_scenery(canvas, columns);
        long cost = 0;
        for (const Picture& t : tiles) {
            const long side = square_side(t.img.w, t.img.h);
            cost += side * side + scenery_tile_cost;
        }
        if (best.empty() || cost < best_cost) {
            best = std::move(tiles);
            best_cost = cost;
        }
    }
    return best;
}

// Each object is added right after its picture, and the slots come back in tile order.
std::vector<int> add_scenery(SceneBuilder& sb, const std::string& prefix, const std::vector<Picture>& tiles)
{
    std::vector<int> slots;
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        const std::string name = prefix + std::to_string(k + 1);
        sb.picture(name, tiles[k]);
        slots.push_back(sb.object(name));
    }
    return slots;
}

void place_scenery(Frame& f, const std::vector<int>& slots)
{
    // Each tile goes with its "screen" point on the frame's origin and no turn, which puts it back
    // where it was painted.
    for (int slot : slots) f.place(slot, {0, 0}, 0, "screen");
}
