// scenery.cpp -- painting scenery over the frame and cutting it into tiles.
#include "painting/scenery.h"

#include <cassert>
#include <cmath>

#include "rigging/staging.h"

// A canvas the size of the whole frame, so scenery is painted in screen pixels.
Canvas scenery_canvas() { return Canvas(frame_width, frame_height); }

void paint_layers(Canvas& canvas, const std::vector<std::pair<Shape, Material>>& layers)
{
    // Layers paint in list order, so later layers cover earlier ones.
    for (const auto& [shape, m] : layers) paint(canvas, shape, m);
}

void stamp(Canvas& canvas, const Picture& picture, Vec2 at, const std::string& point)
{
    const Vec2 p = picture.point(point);
    // The picture's top-left is set so that its named point lands on at, rounded to the nearest
    // pixel; zero pixels are skipped and leave the canvas showing through.
    const int x0 = static_cast<int>(std::lround(at.x - p.x)), y0 = static_cast<int>(std::lround(at.y - p.y));
    for (int y = 0; y < picture.img.h; ++y)
        for (int x = 0; x < picture.img.w; ++x)
            if (picture.img.at(x, y)) canvas.set(x0 + x, y0 + y, picture.img.at(x, y));
}

void paint_gradient(Canvas& canvas, int top, int bottom, int ramp, int from, int to, bool from_clear)
{
    // A 4x4 ordered-dither matrix with thresholds 0..15, used so the bands between shades blend.
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // steps is the number of shade changes across the band; from_clear adds one more level at the
    // top that stays see-through.
    const int steps = std::abs(to - from) + (from_clear ? 1 : 0);
    const int dir = to >= from ? 1 : -1;
    for (int y = std::max(0, top); y < std::min(canvas.h, bottom); ++y) {
        // u runs from 0 at top to steps at bottom; e.g. top 0, bottom 100, from 2 to 6: steps 4,
        // and at y 49 u is 1.98, so the dither offset of 0.03 to 0.97 gives level 1 or 2, which is
        // shade 3 or 4.
        const double u = (y + 0.5 - top) / (bottom - top) * steps;
        for (int x = 0; x < canvas.w; ++x) {
            const int level = std::min(steps, static_cast<int>(u + (bayer[y % 4][x % 4] + 0.5) / 16));
            const int k = from_clear ? level - 1 : level;
            // k drops below zero only on the extra from_clear level, which is written as index 0.
            canvas.set(x, y, k < 0 ? 0 : ramp_index(ramp, from + dir * k));
        }
    }
}

std::vector<Picture> cut_scenery(const Canvas& canvas, const std::vector<int>& columns)
{
    // At least two cut positions are needed to make one tile.
    assert(columns.size() >= 2);
    std::vector<Picture> tiles;
    for (std::size_t k = 0; k + 1 < columns.size(); ++k) {
        const int x0 = columns[k], x1 = columns[k + 1];
        Picture tile;
        tile.img = Canvas(x1 - x0, canvas.h);
        for (int y = 0; y < canvas.h; ++y)
            for (int x = x0; x < x1; ++x) tile.img.set(x - x0, y, canvas.at(x, y));
        // The screen point sits at -x0, so placing it at the frame origin puts the tile back at
        // column x0; crop then moves it with the pixels.
        tile.points["screen"] = {-static_cast<double>(x0), 0};
        tiles.push_back(crop(tile));
    }
    return tiles;
}

std::vector<Picture> cut_scenery(const Canvas& canvas)
{
    // Cuts may fall every `step` columns; the squares of a run of columns follow from the rows
    // its pixels span, so the cheapest cuts come from a shortest path over the cut positions.
    constexpr int step = 10;
    // These hold each column's painted row range; bottom -1 marks an empty column.
    std::vector<int> top(canvas.w, canvas.h), bottom(canvas.w, -1);
    for (int y = 0; y < canvas.h; ++y)
        for (int x = 0; x < canvas.w; ++x)
            if (canvas.at(x, y)) {
                top[x] = std::min(top[x], y);
                bottom[x] = std::max(bottom[x], y);
            }
    // A run with no painted pixels costs nothing. Otherwise it costs the squared side of the
    // square that animation_square_side gives for the run's painted extent, plus a fixed
    // scenery_tile_cost for each tile.
    auto tile_cost = [&](int x0, int x1) -> long {
        int first = -1, last = -1, y0 = canvas.h, y1 = -1;
        for (int x = x0; x < x1; ++x)
            if (bottom[x] >= 0) {
                if (first < 0) first = x;
                last = x;
                y0 = std::min(y0, top[x]);
                y1 = std::max(y1, bottom[x]);
            }
        if (first < 0) return 0;
        const long side = animation_square_side(last - first + 1, y1 - y0 + 1);
        return side * side + scenery_tile_cost;
    };
    // There are n cut positions after 0, and at() clamps the last one to the canvas width when
    // that width is not a multiple of step.
    const int n = (canvas.w + step - 1) / step;
    auto at = [&](int k) { return std::min(canvas.w, k * step); };
    std::vector<long> best(n + 1, 0);
    std::vector<int> from(n + 1, 0);
    // best[j] is the cheapest cost of tiles covering columns 0 to at(j), and from[j] is the cut
    // before the last tile; each j tries every earlier cut.
    for (int j = 1; j <= n; ++j) {
        best[j] = -1;
        for (int i = 0; i < j; ++i) {
            const long c = best[i] + tile_cost(at(i), at(j));
            // The strict comparison keeps the smallest i on ties, so the last tile is as wide as
            // possible.
            if (best[j] < 0 || c < best[j]) {
                best[j] = c;
                from[j] = i;
            }
        }
    }
    std::vector<int> columns;
    // Walking back through from[] collects the cuts in left-to-right order, and 0 is added in
    // front afterwards.
    for (int j = n; j > 0; j = from[j]) columns.insert(columns.begin(), at(j));
    columns.insert(columns.begin(), 0);
    std::vector<Picture> tiles;
    for (std::size_t k = 0; k + 1 < columns.size(); ++k)
        if (tile_cost(columns[k], columns[k + 1]) > 0) tiles.push_back(cut_scenery(canvas, {columns[k], columns[k + 1]})[0]);
    return tiles;
}

std::vector<int> add_scenery(SceneBuilder& sb, const std::string& prefix, const std::vector<Picture>& tiles)
{
    std::vector<int> slots;
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        // Tiles are named prefix1, prefix2 and so on, and the returned slots follow the tiles'
        // order.
        const std::string name = prefix + std::to_string(k + 1);
        sb.picture(name, tiles[k]);
        slots.push_back(sb.object(name));
    }
    return slots;
}

void place_scenery(Frame& f, const std::vector<int>& slots)
{
    // Every tile goes at (0, 0) unturned, by its screen point, which puts it back where it was cut
    // from the canvas.
    for (int slot : slots) f.place(slot, {0, 0}, 0, "screen");
}
