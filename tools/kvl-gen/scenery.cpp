// scenery.cpp -- painting scenery over the frame and cutting it into tiles.
#include "scenery.h"

#include <cassert>

#include "staging.h"

std::vector<Picture> cut_scenery(const std::vector<std::pair<Shape, Material>>& layers,
                                 const std::vector<int>& columns)
{
    assert(columns.size() >= 2);
    Canvas frame(frame_width, frame_height);
    for (const auto& [shape, m] : layers) paint(frame, shape, m);
    std::vector<Picture> tiles;
    for (std::size_t k = 0; k + 1 < columns.size(); ++k) {
        const int x0 = columns[k], x1 = columns[k + 1];
        Picture tile;
        tile.img = Canvas(x1 - x0, frame.h);
        for (int y = 0; y < frame.h; ++y)
            for (int x = x0; x < x1; ++x) tile.img.set(x - x0, y, frame.at(x, y));
        tile.points["screen"] = {-static_cast<double>(x0), 0};
        tiles.push_back(crop(tile));
    }
    return tiles;
}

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
    for (int slot : slots) f.place(slot, {0, 0}, 0, "screen");
}
