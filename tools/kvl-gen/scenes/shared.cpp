// shared.cpp -- pictures that more than one scene draws.
#include "scenes/shared.h"

#include "painting/font.h"
#include "rigging/parts.h"

Picture draw_letter(char c, double pitch, double radius, const Material& m)
{
    // The glyph is drawn from the origin, so its "base" anchor sits two pitches across and six
    // pitches plus the stroke radius along y from there.
    return picture_of({{glyph_shape(c, {0, 0}, pitch, radius), m}}, {{"base", {2 * pitch, 6 * pitch + radius}}});
}

Picture draw_tree(int trunk, int leaves, int fruit)
{
    Layers L;
    // The trunk widens from 28 units at y = 0 to 40 at y = 110, where the "root" anchor sits.
    L.push_back({polygon({{-14, 0}, {14, 0}, {20, 110}, {-20, 110}}, 3), mat(trunk)});
    L.push_back({capsule({0, 40}, {-36, 10}, 6, 4), mat(trunk)});
    Material crown = mat(leaves);
    crown.light = 3.5;
    // The five overlapping circles are united into one shape so the crown paints as a single
    // outline in one material.
    L.push_back({unite({circle({0, -40}, 58), circle({-50, -10}, 42), circle({50, -12}, 44), circle({-22, 20}, 36),
                        circle({26, 18}, 38)}),
                 crown});
    for (int k = 0; k < 7; ++k) {
        // Seven fruit at steps of 37 span only 0 to 222, so they bunch on one side of the crown
        // instead of closing a ring.
        const Vec2 p = rig_rotate({0, -38}, k * 37.0) + Vec2{0, -20};
        L.push_back({circle(p, 6), mat(fruit, ramp_mid + 1)});
    }
    return picture_of(L, {{"root", {0, 110}}}, 1.25);
}

// Only scale comes from the caller beyond the ramps, so her features stay fixed in every scene.
PersonLook grandma_look(const GrandmaRamps& ramps, double scale)
{
    PersonLook look;
    look.head = HeadKind::granny_bun;
    look.skin = ramps.skin;
    look.hair = ramps.hair;
    look.dress = ramps.dress;
    look.trim = ramps.scarf;
    look.legs = ramps.stockings;
    look.shoes = ramps.shoes;
    look.cheeks = ramps.blush;
    look.pattern = 3;
    look.glasses = true;
    look.scarf = true;
    look.smile_open = true;
    look.scale = scale;
    return look;
}
