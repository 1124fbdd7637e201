// parts.cpp -- people drawn piece by piece, their rigs and poses, and a few shared pictures.
#include "rigging/parts.h"

#include <algorithm>
#include <cmath>

#include "painting/font.h"

// Scales the shapes and takes the union of their boxes. It shifts everything so the box starts
// about 4 pixels in, paints on a canvas with spare margin, and moves the named points the same way
// before cropping. layers.at(0) throws on an empty list.
Picture picture_of(const std::vector<std::pair<Shape, Material>>& unscaled,
                   const std::vector<std::pair<std::string, Vec2>>& points, double scale)
{
    std::vector<std::pair<Shape, Material>> layers;
    for (const auto& [shape, m] : unscaled) layers.push_back({scale == 1.0 ? shape : scaled(shape, scale), m});
    Box box = layers.at(0).first.box;
    for (const auto& [shape, m] : layers) {
        box.x0 = std::min(box.x0, shape.box.x0);
        box.y0 = std::min(box.y0, shape.box.y0);
        box.x1 = std::max(box.x1, shape.box.x1);
        box.y1 = std::max(box.y1, shape.box.y1);
    }
    // The shift is worked out from floored edges. For example, box.x0 = -27.3 floors to -28, so
    // the shift is 32 and the left edge lands at 4.7.
    const Vec2 shift{4 - std::floor(box.x0), 4 - std::floor(box.y0)};
    Picture pic;
    // Adding 9 leaves at least 4 pixels past the far edge. With x0 = -27.3 and x1 = 27.3: width
    // ceil(54.6) + 9 = 64, and the right edge lands at 59.3.
    pic.img = Canvas(static_cast<int>(std::ceil(box.x1 - box.x0)) + 9, static_cast<int>(std::ceil(box.y1 - box.y0)) + 9);
    for (const auto& [shape, m] : layers) paint(pic.img, translate(shape, shift), m);
    // Points are given in unscaled units and take the same scale and shift as the shapes, so they
    // stay on the painted pixels.
    for (const auto& [name, p] : points) pic.points[name] = p * scale + shift;
    return crop(pic);
}

namespace {

using Layers = std::vector<std::pair<Shape, Material>>;

// The material at the given shade with light raised to 2.0; the head and the hand use it for skin.
Material soft(int ramp, int shade = ramp_mid)
{
    Material m = mat(ramp, shade);
    m.light = 2.0;
    return m;
}

void add_eyes(Layers& L, Vec2 c, double s, const PersonLook& look, bool glasses)
{
    // The eyes sit 11 * s either side of the face centre and 3 * s above it.
    const double dx = 11 * s, ey = c.y - 3 * s;
    for (int side = -1; side <= 1; side += 2) {
        const Vec2 e{c.x + side * dx, ey};
        L.push_back({ellipse(e, 5.5 * s, 6.5 * s), flat(white, ink)});
        // look.look shifts the pupil sideways by 2.2 * s per unit, steering the gaze. The
        // highlight follows the pupil, 1 * s to its left.
        L.push_back({circle(e + Vec2{look.look * 2.2 * s, 1.0 * s}, 2.8 * s), flat(ink)});
        L.push_back({circle(e + Vec2{look.look * 2.2 * s - 1.0 * s, -0.4 * s}, 0.9 * s), flat(white)});
        if (glasses) {
            Material rim = flat(0, -1);
            // The rims use one fixed palette index, grey 3, rather than a shade of a ramp.
            rim.fixed_index = grey_index(3);
            // The ring is the area between radius 9 * s and radius 7.2 * s, so it is 1.8 * s wide.
            L.push_back({subtract(circle(e, 9 * s), circle(e, 7.2 * s)), rim});
        }
    }
    if (glasses) L.push_back({capsule({c.x - 3 * s, ey - 1 * s}, {c.x + 3 * s, ey - 1 * s}, 1.0 * s), flat(grey_index(3))});
}

void add_mouth(Layers& L, Vec2 c, double s, const PersonLook& look)
{
    const Vec2 m{c.x, c.y + 14 * s};
    if (look.smile_open) {
        // An open smile is a disc cut by a box below its centre, filled with shade 2 of the dress
        // ramp.
        L.push_back({intersect(circle(m + Vec2{0, -4 * s}, 9 * s), rounded_box(m + Vec2{0, 3 * s}, {10 * s, 4.5 * s}, 0)),
                     flat(ramp_index(look.dress, 2), ink)});
    } else {
        std::vector<Vec2> arc;
        // A closed mouth is a stroke through 9 points from 0.15 pi to 0.85 pi. With y growing
        // downward, positive sine puts the arc's middle lowest, so it curves as a smile.
        for (int k = 0; k <= 8; ++k) {
            const double a = pi * (0.15 + 0.7 * k / 8.0);
            arc.push_back(m + Vec2{std::cos(a) * 8 * s, std::sin(a) * 5 * s - 4 * s});
        }
        L.push_back({stroke(arc, 1.4 * s), flat(ink)});
    }
    // The nose is drawn after the mouth, 5 * s below the face centre. A cheeks value below 0 means
    // no cheeks.
    L.push_back({ellipse({c.x, c.y + 5 * s}, 4 * s, 5 * s), no_outline(mat(look.skin, ramp_mid - 2))});
    if (look.cheeks >= 0)
        for (int side = -1; side <= 1; side += 2)
            L.push_back({circle({c.x + side * 17 * s, c.y + 8 * s}, 5 * s), no_outline(mat(look.cheeks, ramp_mid + 2))});
}

// Layers go back to front. Each kind lays hair or headwear behind the face and a fringe over it,
// and the eyes and mouth go on last. Negative y is up, so the face centre is (0, 4 * s) and the
// neck point is 28 * s below the origin.
Picture draw_head(const PersonLook& look)
{
    const double s = look.scale;
    const double fr = 27 * s;                   // face radius
    Layers L;
    Material skin = soft(look.skin, ramp_mid + 1);
    Material hair = mat(look.hair);
    switch (look.head) {
    case HeadKind::granny_bun:
        L.push_back({circle({0, -34 * s}, 13 * s), hair});
        L.push_back({ellipse({0, -6 * s}, 32 * s, 30 * s), hair});
        L.push_back({ellipse({0, 4 * s}, fr, fr * 1.02), skin});
        L.push_back({intersect(ellipse({0, -8 * s}, 30 * s, 24 * s), rounded_box({0, -24 * s}, {40 * s, 12 * s}, 0)), hair});
        break;
    case HeadKind::granny_scarf: {
        // The scarf's tail is pushed first so it lies behind the scarf and the face.
        L.push_back({polygon({{-8 * s, 30 * s}, {8 * s, 30 * s}, {18 * s, 50 * s}, {-4 * s, 46 * s}}, 3 * s), mat(look.trim)});
        L.push_back({ellipse({0, -2 * s}, 35 * s, 36 * s), mat(look.trim)});
        L.push_back({ellipse({0, 6 * s}, fr - 2 * s, fr * 0.98), skin});
        L.push_back({intersect(ellipse({0, -6 * s}, 24 * s, 20 * s), rounded_box({0, -18 * s}, {30 * s, 8 * s}, 0)), hair});
        Material dots = no_outline(mat(look.trim, ramp_mid + 4));
        for (int k = 0; k < 7; ++k) {
            // The dots run from 1.1 pi to 1.9 pi, where sine is negative, so they spread over the
            // top of the scarf.
            const double a = pi * (1.1 + 0.8 * k / 6.0);
            L.push_back({circle({std::cos(a) * 31 * s, -2 * s + std::sin(a) * 31 * s}, 2.6 * s), dots});
        }
        break;
    }
    case HeadKind::chef:
        L.push_back({ellipse({0, 4 * s}, fr, fr), skin});
        L.push_back({unite({circle({-16 * s, -42 * s}, 15 * s), circle({0, -50 * s}, 17 * s), circle({16 * s, -42 * s}, 15 * s),
                            rounded_box({0, -30 * s}, {22 * s, 10 * s}, 3 * s)}),
                     mat(look.dress, ramp_mid + 2)});
        L.push_back({rounded_box({0, -20 * s}, {26 * s, 6 * s}, 3 * s), mat(look.dress, ramp_mid)});
        L.push_back({polygon({{-14 * s, 22 * s}, {0, 17 * s}, {14 * s, 22 * s}, {0, 24 * s}}, 1.5 * s), mat(look.hair)});
        break;
    case HeadKind::kid:
        L.push_back({ellipse({0, 2 * s}, fr, fr * 0.95), skin});
        L.push_back({unite({intersect(ellipse({0, -4 * s}, 29 * s, 26 * s), rounded_box({0, -20 * s}, {32 * s, 12 * s}, 0)),
                            capsule({0, -26 * s}, {8 * s, -40 * s}, 4 * s, 2 * s), capsule({-4 * s, -26 * s}, {-12 * s, -38 * s}, 4 * s, 2 * s)}),
                     hair});
        break;
    case HeadKind::helmet:
        L.push_back({ellipse({0, 2 * s}, fr, fr), skin});
        L.push_back({intersect(circle({0, -2 * s}, 33 * s), rounded_box({0, -18 * s}, {36 * s, 20 * s}, 0)), mat(look.trim)});
        L.push_back({rounded_box({0, -6 * s}, {30 * s, 4 * s}, 3 * s), mat(look.hair, ramp_mid + 3)});
        break;
    case HeadKind::curls:
        // Nine curls on an arc from 0.95 pi to 2.05 pi ring the upper half of the head behind the
        // face.
        for (int k = 0; k < 9; ++k) {
            const double a = pi * (0.95 + 1.1 * k / 8.0);
            L.push_back({circle({std::cos(a) * 26 * s, -2 * s + std::sin(a) * 27 * s}, 10 * s), hair});
        }
        L.push_back({ellipse({0, 4 * s}, fr, fr), skin});
        L.push_back({intersect(ellipse({0, -10 * s}, 26 * s, 20 * s), rounded_box({0, -22 * s}, {30 * s, 9 * s}, 0)), hair});
        break;
    }
    add_eyes(L, {0, 4 * s}, s, look, look.glasses);
    add_mouth(L, {0, 4 * s}, s, look);
    return picture_of(L, {{"neck", {0, 28 * s}}});
}

Picture draw_torso(const PersonLook& look)
{
    const double s = look.scale;
    Layers L;
    // A dress reaches down to y = 0 and flares to 42 * s. With trousers the torso stops at -18 * s
    // and flares only to 26 * s, leaving room for the belt.
    const double top = -92 * s, bottom = look.trousers ? -18 * s : 0;
    const double hw_top = 24 * s, hw_bottom = look.trousers ? 26 * s : 42 * s;
    Shape body = polygon({{-hw_top, top}, {hw_top, top}, {hw_bottom, bottom}, {-hw_bottom, bottom}}, 7 * s);
    L.push_back({ellipse({0, top + 2 * s}, 9 * s, 8 * s), mat(look.skin)});
    Material dress = mat(look.dress);
    dress.light = 3.0;
    L.push_back({body, dress});
    Material deco = no_outline(mat(look.dress, ramp_mid + 4));
    // pattern 1 is staggered dots, 2 is stripes and 3 is flowers; any other value paints none.
    // Every motif is intersected with the body so it stays inside the outline.
    if (look.pattern == 1) {
        for (int j = 0; j < 7; ++j)
            for (int i = -4; i <= 4; ++i) {
                // Odd rows shift by half a step, 6 * s, which staggers the dots.
                const Vec2 p{i * 12 * s + (j % 2) * 6 * s, top + 12 * s + j * 13 * s};
                L.push_back({intersect(circle(p, 2.8 * s), body), deco});
            }
    } else if (look.pattern == 2) {
        for (int j = 0; j < 6; ++j)
            L.push_back({intersect(rounded_box({0, top + 14 * s + j * 16 * s}, {60 * s, 3 * s}, 0), body), deco});
    } else if (look.pattern == 3) {
        Material petal = no_outline(mat(look.trim, ramp_mid + 3));
        for (int j = 0; j < 4; ++j)
            for (int i = -2; i <= 2; ++i) {
                const Vec2 p{i * 18 * s + (j % 2) * 9 * s, top + 18 * s + j * 22 * s};
                for (int k = 0; k < 5; ++k) {
                    // Five petals at 72-degree steps, 3.5 * s from the flower's centre.
                    const double a = 2 * pi * k / 5;
                    L.push_back({intersect(circle(p + Vec2{std::cos(a) * 3.5 * s, std::sin(a) * 3.5 * s}, 2.6 * s), body), petal});
                }
                L.push_back({intersect(circle(p, 2 * s), body), no_outline(mat(look.hair, ramp_mid + 4))});
            }
    }
    if (look.apron) {
        Shape apron = polygon({{-16 * s, top + 38 * s}, {16 * s, top + 38 * s}, {26 * s, bottom - 8 * s}, {-26 * s, bottom - 8 * s}}, 4 * s);
        L.push_back({apron, mat(look.trim, ramp_mid + 2)});
        L.push_back({rounded_box({0, top + 40 * s}, {30 * s, 3.5 * s}, 2 * s), mat(look.trim, ramp_mid)});
        L.push_back({rounded_box({0, top + 62 * s}, {9 * s, 7 * s}, 2 * s), mat(look.trim, ramp_mid)});
    }
    if (look.trousers) {
        // A belt at the torso's lower edge, with a grey buckle.
        L.push_back({rounded_box({0, bottom - 6 * s}, {hw_bottom + 4 * s, 6 * s}, 3 * s), mat(look.trim)});
        L.push_back({rounded_box({0, bottom - 6 * s}, {5 * s, 4 * s}, 1 * s), flat(grey_index(10), ink)});
    }
    if (look.scarf) {
        // A triangle over the chest, the knot at one side with its two ends, white dots.
        const Shape cloth = polygon({{-24 * s, top - 2 * s}, {24 * s, top - 2 * s}, {2 * s, top + 30 * s}}, 3 * s);
        Material red = mat(look.trim);
        red.light = 3.0;
        L.push_back({cloth, red});
        L.push_back({polygon({{12 * s, top + 2 * s}, {30 * s, top + 22 * s}, {22 * s, top + 26 * s}}, 2 * s), mat(look.trim, ramp_mid - 1)});
        L.push_back({polygon({{12 * s, top + 2 * s}, {20 * s, top + 26 * s}, {12 * s, top + 28 * s}}, 2 * s), mat(look.trim, ramp_mid - 2)});
        L.push_back({circle({13 * s, top + 3 * s}, 6 * s), mat(look.trim, ramp_mid + 1)});
        for (const Vec2 d : {Vec2{-12, 4}, Vec2{0, 6}, Vec2{-5, 15}, Vec2{4, 20}, Vec2{-15, -1}, Vec2{8, 11}})
            L.push_back({intersect(circle(Vec2{d.x * s, top + d.y * s}, 2.3 * s), cloth), no_outline(flat(white))});
    } else {
        L.push_back({polygon({{-12 * s, top - 2 * s}, {0, top + 10 * s}, {12 * s, top - 2 * s}}, 2 * s), mat(look.trim, ramp_mid + 3)});
    }
    // The hips sit above the lower edge. With trousers: bottom -18 * s gives hip_y -26 * s. With a
    // dress: hip_y is -14 * s.
    const double hip_y = bottom - (look.trousers ? 8 : 14) * s;
    return picture_of(L, {{"hips", {0, hip_y}},
                          {"neck", {0, top + 4 * s}},
                          {"shoulder_a", {-hw_top + 2 * s, top + 8 * s}},
                          {"shoulder_b", {hw_top - 2 * s, top + 8 * s}},
                          {"hip_a", {look.side_on ? 0 : -13 * s, hip_y}},
                          {"hip_b", {look.side_on ? 0 : 13 * s, hip_y}}});
}

Picture draw_upper_arm(const PersonLook& look)
{
    const double s = look.scale;
    // A sleeve below 0 falls back to the dress ramp.
    const int sleeve = look.sleeve >= 0 ? look.sleeve : look.dress;
    return picture_of({{capsule({0, 0}, {0, 36 * s}, 10 * s, 8.5 * s), mat(sleeve)}},
                      {{"shoulder", {0, 0}}, {"elbow", {0, 36 * s}}});
}

Picture draw_forearm(const PersonLook& look)
{
    const double s = look.scale;
    const int sleeve = look.sleeve >= 0 ? look.sleeve : look.dress;
    Layers L;
    // Long sleeves clothe the forearm and add a cuff at its end; otherwise the forearm is bare
    // skin.
    L.push_back({capsule({0, 0}, {0, 30 * s}, 8 * s, 6.5 * s), mat(look.long_sleeves ? sleeve : look.skin)});
    if (look.long_sleeves) L.push_back({rounded_box({0, 28 * s}, {8 * s, 3 * s}, 2 * s), mat(look.trim)});
    // The hand is a circle at 37 * s with a thumb capsule; the "hand" point is that circle's
    // centre.
    L.push_back({unite(circle({0, 37 * s}, 8.5 * s), capsule({-3 * s, 33 * s}, {-8 * s, 40 * s}, 3.2 * s)), soft(look.skin, ramp_mid + 1)});
    return picture_of(L, {{"elbow", {0, 0}}, {"hand", {0, 37 * s}}});
}

// Trousered legs are 62 * s long, the others 56 * s; thighs and shins each take half of this.
double leg_length(const PersonLook& look) { return (look.trousers ? 62 : 56) * look.scale; }

Picture draw_leg(const PersonLook& look)
{
    const double s = look.scale;
    const double len = leg_length(look);
    Layers L;
    L.push_back({capsule({0, 0}, {0, len}, look.trousers ? 11 * s : 8 * s, 7 * s), mat(look.legs)});
    L.push_back({unite(rounded_box({5 * s, len + 5 * s}, {13 * s, 6 * s}, 5 * s), circle({0, len}, 7 * s)), mat(look.shoes)});
    // The foot point lies below and ahead of the ankle, inside the shoe.
    return picture_of(L, {{"hip", {0, 0}}, {"foot", {2 * s, len + 10 * s}}});
}

// The leg in two pieces that meet at the knee, half way down.
Picture draw_thigh(const PersonLook& look)
{
    const double s = look.scale;
    const double half = leg_length(look) / 2;
    return picture_of({{capsule({0, 0}, {0, half}, look.trousers ? 11 * s : 8.5 * s, 7.5 * s), mat(look.legs)}},
                      {{"hip", {0, 0}}, {"knee", {0, half}}});
}

Picture draw_shin(const PersonLook& look)
{
    const double s = look.scale;
    const double half = leg_length(look) / 2;
    Layers L;
    L.push_back({capsule({0, 0}, {0, half}, 7.5 * s, 7 * s), mat(look.legs)});
    L.push_back({unite(rounded_box({5 * s, half + 5 * s}, {13 * s, 6 * s}, 5 * s), circle({0, half}, 7 * s)), mat(look.shoes)});
    // The shin's foot point is 6 * s forward, where the whole leg's is 2 * s.
    return picture_of(L, {{"knee", {0, 0}}, {"foot", {6 * s, half + 10 * s}}});
}

}  // namespace

Person add_person(SceneBuilder& sb, const std::string& tag, const PersonLook& look, bool arm_a_behind)
{
    // Shorthand for a Layering that changes only arm_a_behind.
    Layering layering;
    layering.arm_a_behind = arm_a_behind;
    return add_person(sb, tag, look, layering);
}

Person add_person(SceneBuilder& sb, const std::string& tag, const PersonLook& look, const Layering& layering)
{
    // Each picture is registered once under tag plus a part name. Both arms and both legs reuse
    // the same pictures as separate objects.
    sb.picture(tag + "torso", draw_torso(look));
    sb.picture(tag + "head", draw_head(look));
    sb.picture(tag + "uarm", draw_upper_arm(look));
    sb.picture(tag + "farm", draw_forearm(look));
    const std::string leg = look.knees ? tag + "thigh" : tag + "leg";
    if (look.knees) {
        sb.picture(leg, draw_thigh(look));
        sb.picture(tag + "shin", draw_shin(look));
    } else {
        sb.picture(leg, draw_leg(look));
    }
    // The order of sb.object calls is the drawing order: arm a if behind, leg a (and shin),
    // between, leg b unless over the torso, torso, leg b if over, arm a if in front, head, then
    // arm b.
    Person p;
    auto arm_a = [&] {
        p.ua = sb.object(tag + "uarm");
        p.fa = sb.object(tag + "farm");
    };
    auto leg_b = [&] {
        p.lb = sb.object(leg);
        if (look.knees) p.sb = sb.object(tag + "shin");
    };
    if (layering.arm_a_behind) arm_a();
    p.la = sb.object(leg);
    if (look.knees) p.sa = sb.object(tag + "shin");
    // between lets the caller add objects drawn after leg a and before the torso.
    if (layering.between) layering.between();
    if (!layering.leg_b_over_torso) leg_b();
    p.torso = sb.object(tag + "torso");
    if (layering.leg_b_over_torso) leg_b();
    if (!layering.arm_a_behind) arm_a();
    p.head = sb.object(tag + "head");
    sb.staging().faces.push_back(p.head);
    p.ub = sb.object(tag + "uarm");
    p.fb = sb.object(tag + "farm");
    // With a mount, the torso joins the mount's figure at its hips instead of starting a figure of
    // its own.
    if (layering.mount && layering.mount->figure >= 0) {
        p.figure = layering.mount->figure;
        sb.joint(p.figure, p.torso, "hips", layering.mount->slot, layering.mount->anchor);
    } else {
        // Otherwise a new figure is rooted at the torso's "hips" point, named tag or "person" when
        // the tag is empty.
        p.figure = sb.figure(tag.empty() ? "person" : tag, p.torso, "hips");
    }
    // The joints are made in the same order person_angles lists its angles: head, arm a, forearm
    // a, arm b, forearm b, leg a, leg b, then the knees.
    sb.joint(p.figure, p.head, "neck", p.torso, "neck");
    sb.joint(p.figure, p.ua, "shoulder", p.torso, "shoulder_a");
    sb.joint(p.figure, p.fa, "elbow", p.ua, "elbow");
    sb.joint(p.figure, p.ub, "shoulder", p.torso, "shoulder_b");
    sb.joint(p.figure, p.fb, "elbow", p.ub, "elbow");
    sb.joint(p.figure, p.la, "hip", p.torso, "hip_a");
    sb.joint(p.figure, p.lb, "hip", p.torso, "hip_b");
    if (look.knees) {
        sb.joint(p.figure, p.sa, "knee", p.la, "knee");
        sb.joint(p.figure, p.sb, "knee", p.lb, "knee");
    }
    return p;
}

void hold(SceneBuilder& sb, Person& person, int prop_slot, const std::string& prop_point, int piece_slot,
          const std::string& anchor)
{
    // Each held prop is one more piece; extra_pieces makes person_angles give it an angle.
    sb.joint(person.figure, prop_slot, prop_point, piece_slot, anchor);
    ++person.extra_pieces;
}

std::vector<double> person_angles(const Person& person, const PersonPose& pose, double parent_turn)
{
    // The legs have the lean taken off, so pose.la and pose.lb do not change with the lean. For
    // example, lean 10 and la 10 give leg a 0. With a turned parent, the torso's angle is lean
    // minus parent_turn.
    std::vector<double> a = {parent_turn == 0 ? pose.lean : pose.lean - parent_turn, pose.head, pose.ua, pose.fa,
                             pose.ub, pose.fb, pose.la - pose.lean, pose.lb - pose.lean};
    // Knee angles are added only when the person has shins.
    if (person.sa) a.insert(a.end(), {pose.ka, pose.kb});
    // Held props take their angles from pose.extra in order; a prop without an entry there gets 0.
    for (int k = 0; k < person.extra_pieces; ++k) a.push_back(k < static_cast<int>(pose.extra.size()) ? pose.extra[k] : 0.0);
    return a;
}

void pose_person(Frame& f, const Person& person, Vec2 hips, const PersonPose& pose)
{
    // The default parent_turn is used here, so the torso gets pose.lean as it stands.
    f.pose(person.figure, hips, person_angles(person, pose));
}

// Vertices alternate between the full radius and 0.45 of it, starting straight up at -pi / 2. With
// 5 points each step is 36 degrees.
Picture draw_star(int ramp, double r, int points)
{
    std::vector<Vec2> v;
    for (int k = 0; k < 2 * points; ++k) {
        const double a = -pi / 2 + pi * k / points;
        const double rr = k % 2 ? r * 0.45 : r;
        v.push_back({std::cos(a) * rr, std::sin(a) * rr});
    }
    Material m = mat(ramp, ramp_mid + 1);
    m.gloss = 2;
    return picture_of({{polygon(v, 1.5), m}});
}

Picture draw_ball(int ramp, double r, int stripe_ramp)
{
    Material m = mat(ramp);
    m.light = 3.5;
    m.gloss = 2;
    Shape ball = circle({0, 0}, r);
    // Two thin boxes tilted by +32 and -32, clipped to the ball, cross it as stripes.
    return picture_of({{ball, m},
                       {intersect(rounded_box({0, 0}, {r * 1.2, r * 0.22}, 0, 32), ball), no_outline(mat(stripe_ramp))},
                       {intersect(rounded_box({0, 0}, {r * 1.2, r * 0.22}, 0, -32), ball), no_outline(mat(stripe_ramp))}});
}

Picture draw_text(const std::string& text, double pitch, double radius, Material m)
{
    // The text becomes one shape in one material, framed like any other picture.
    return picture_of({{text_shape(text, {0, 0}, pitch, radius), m}});
}
