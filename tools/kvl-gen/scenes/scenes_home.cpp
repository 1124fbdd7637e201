// scenes_home.cpp -- the indoor scenes: the baker's buns, knitting by the fire, the nut spread.
#include <cmath>

#include "painting/font.h"
#include "rigging/motion.h"
#include "rigging/parts.h"
#include "media.h"
#include "painting/scenery.h"
#include "scenes/shared.h"

namespace {

using Layers = std::vector<std::pair<Shape, Material>>;

// A glossy lit ellipse, a darker seam across its top, and six sugar dots in the lightest shade of
// the sugar ramp. The dots run from x -14 to 16 in 6 px steps, at y 5 and 8 in turn.
Picture draw_bun(int dough, int sugar)
{
    Material m = mat(dough, ramp_mid);
    m.light = 3.5;
    m.gloss = 2;
    Layers L{{ellipse({0, 0}, 24, 17), m}};
    L.push_back({capsule({-12, -4}, {12, -4}, 2.2), no_outline(mat(dough, ramp_mid - 3))});
    for (int k = 0; k < 6; ++k)
        L.push_back({circle({-14.0 + 6 * k, 5.0 + (k % 2) * 3}, 1.6), flat(ramp_index(sugar, ramp_size - 1))});
    return picture_of(L);
}

// Layers go from back to front: frame, lit glass, a cloud, the vertical and horizontal bars that
// split it into four panes, and a sill 66 px below the centre.
Picture draw_window(int frame, int sky, int cloud)
{
    Layers L{{rounded_box({0, 0}, {80, 62}, 6), mat(frame)}};
    Material glass = no_outline(mat(sky, ramp_mid + 2));
    glass.light = 4;
    L.push_back({rounded_box({0, 0}, {68, 50}, 3), glass});
    L.push_back({unite({circle({-30, -10}, 12), circle({-16, -16}, 15), circle({0, -8}, 11)}), no_outline(mat(cloud, ramp_mid + 4))});
    L.push_back({rounded_box({0, 0}, {4, 52}, 1), mat(frame, ramp_mid + 1)});
    L.push_back({rounded_box({0, 0}, {70, 4}, 1), mat(frame, ramp_mid + 1)});
    L.push_back({rounded_box({0, 66}, {90, 6}, 3), mat(frame, ramp_mid - 1)});
    return picture_of(L);
}

}  // namespace

// The baker's cascade: three buns, a throw on every beat from 7 s, the hands taking turns. A bun
// thrown from one hand's inner point flies one second, high over his hat, to the other hand's
// outer point, and is carried half a second in a scoop back to that hand's inner point to be
// thrown again.
struct Cascade {
    // A flight spans two throw intervals, so with three balls each is caught one interval before
    // its next throw. That interval is the scoop from the outer to the inner point.
    static constexpr double start = 7, throw_every = beat, flight = 2 * beat, last_throw = 11;
    static constexpr int balls = 3;
    // Throw i leaves from hand i % 2 (0 the screen-left hand) at start + i * throw_every and
    // carries ball i % balls.
    static double throw_time(int i) { return start + i * throw_every; }
    // Counts the throw times from start to last_throw inclusive, truncating. With a beat of half a
    // second, as the flight comment implies, (11 − 7) / 0.5 + 1 = 9 throws, indices 0 to 8.
    static int throws() { return static_cast<int>((last_throw - start) / throw_every) + 1; }
};

// Everything is built once, and the lambda drives the baker, his arms and five buns each frame.
// The counter is created and placed after him so it covers his legs. In the juggle the arms come
// from reach() aimed at the hand paths in hand_at. Each bun is either on a fist or on a parabola
// between two hand_at points.
Scene scene_buchty(const SceneSlot& slot)
{
    // Fourteen names matching the fourteen colours below, in order.
    enum { skin, hair, chef, red, trousers, shoes, dough, wood, tile, blush, steel, jam, glaze, terracotta };
    const ScenePalette pal = make_palette({{240, 188, 150}, {110, 70, 40}, {246, 242, 230}, {215, 50, 50},
                                           {70, 82, 120}, {70, 45, 30}, {228, 150, 60}, {165, 104, 58},
                                           {95, 160, 210}, {240, 120, 120}, {150, 152, 165}, {190, 30, 70},
                                           {128, 196, 186}, {196, 104, 70}},
                                          {52, 26, 16}, {240, 220, 178});
    SceneBuilder sb(slot, pal);
    sb.staging().setting = Setting::room;

    // The bakery: glazed tiles up to the baker's chest, a terracotta floor, and the counter he
    // stands behind, which is drawn over him.
    constexpr int tiles_top = 380, floor_top = 500;
    Canvas room = scenery_canvas();
    // Centred at y (380 + 500) / 2 = 440 with a half height of 60, and 410 px each side of x 400,
    // so it spans x -10 to 810.
    Layers wall{{rounded_box({400, (tiles_top + floor_top) / 2.0}, {410, (floor_top - tiles_top) / 2.0}, 0), no_outline(mat(glaze, ramp_mid + 1))}};
    // Four rows of 27 tiles on a 30 px pitch, with odd rows shifted 15 px for a brick bond. A tile
    // is one shade lighter where (i + j) % 3 is 0.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 27; ++i)
            wall.push_back({rounded_box({15 + 30.0 * i + 15 * (j % 2), tiles_top + 15 + 30.0 * j}, {13.5, 13.5}, 3),
                            no_outline(mat(glaze, ramp_mid + ((i + j) % 3 == 0 ? 3 : 2)))});
    wall.push_back({rounded_box({400, tiles_top + 2.0}, {410, 4}, 1), mat(glaze, ramp_mid - 2)});
    wall.push_back({rounded_box({400, (floor_top + 604) / 2.0}, {410, (604 - floor_top) / 2.0}, 0), no_outline(mat(terracotta, ramp_mid))});
    // Only the darker squares of the checkerboard, where (i + j) is odd, are painted over the base
    // floor colour.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 20; ++i)
            if ((i + j) % 2)
                wall.push_back({rounded_box({20 + 40.0 * i, floor_top + 13 + 26.0 * j}, {20, 13}, 0), no_outline(mat(terracotta, ramp_mid - 2))});
    wall.push_back({rounded_box({400, floor_top + 2.0}, {410, 5}, 1), mat(wood, ramp_mid - 2)});
    paint_layers(room, wall);
    // The counter goes on its own canvas so it can be cut into a piece of its own and placed after
    // the baker.
    Canvas counter = scenery_canvas();
    paint_layers(counter, {{rounded_box({400, 469}, {165, 14}, 4), mat(wood, ramp_mid + 1)},
                           {rounded_box({400, 541}, {155, 60}, 3), mat(wood, ramp_mid - 1)},
                           {rounded_box({325, 519}, {65, 26}, 3), mat(wood, ramp_mid)},
                           {rounded_box({475, 519}, {65, 26}, 3), mat(wood, ramp_mid)},
                           {rounded_box({400, 577}, {140, 20}, 3), mat(wood, ramp_mid)},
                           {circle({325, 519}, 5), mat(steel)},
                           {circle({475, 519}, 5), mat(steel)}});

    sb.picture("window", draw_window(wood, tile, chef));
    Layers shelf{{rounded_box({0, 18}, {95, 6}, 2), mat(wood)}};
    // Four jars at x -70, -24, 22 and 68, alternating dough and jam, with steel and red lids and a
    // pale highlight.
    for (int k = 0; k < 4; ++k) {
        const double x = -70 + 46 * k;
        shelf.push_back({rounded_box({x, -4}, {15, 18}, 5), mat(k % 2 ? jam : dough, ramp_mid)});
        shelf.push_back({rounded_box({x, -22}, {16, 5}, 2), mat(k % 2 ? red : steel)});
        shelf.push_back({rounded_box({x, 0}, {10, 7}, 2), no_outline(mat(chef, ramp_mid + 3))});
    }
    // The clock hangs above the shelf, in the same picture.
    shelf.push_back({circle({5, -90}, 40), mat(steel, ramp_mid + 1)});
    shelf.push_back({circle({5, -90}, 33), mat(chef, ramp_mid + 2)});
    // Twelve ticks 27 px from the clock centre, 256 / 12 units apart; every third, k % 3 == 0, is
    // the larger 3 px dot.
    for (int k = 0; k < 12; ++k) {
        const Vec2 d = rotate_units({0, -27}, k * 256.0 / 12) + Vec2{5, -90};
        shelf.push_back({circle(d, k % 3 ? 1.6 : 3.0), flat(ink)});
    }
    sb.picture("shelf", picture_of(shelf, {{"clock", {5, -90}}}));
    // The hand pivots at "axle" and points toward -y, 26 px long.
    sb.picture("hand", picture_of({{capsule({0, 4}, {0, -26}, 3.5, 2), mat(red)}}, {{"axle", {0, 0}}}));
    Layers basket{{polygon({{-50, -10}, {50, -10}, {38, 30}, {-38, 30}}, 4), mat(dough, ramp_mid - 2)}};
    for (int k = 0; k < 4; ++k)
        basket.push_back({rounded_box({0, -2.0 + 9 * k}, {48.0 - 3 * k, 1.5}, 1), no_outline(mat(dough, ramp_mid - 4))});
    basket.push_back({rounded_box({0, -12}, {54, 5}, 3), mat(dough, ramp_mid - 1)});
    sb.picture("basket", picture_of(basket, {{"rim", {0, -12}}, {"bottom", {0, 34}}}));
    sb.picture("bun", draw_bun(dough, chef));

    const std::vector<int> walls = add_scenery(sb, "bakery", cut_scenery(room));
    const int window = sb.object("window");
    const int shelf_slot = sb.object("shelf");
    const int clock_hand = sb.object("hand");

    PersonLook baker;
    baker.head = HeadKind::chef;
    baker.skin = skin;
    baker.hair = hair;
    baker.dress = chef;
    baker.trim = red;
    baker.legs = trousers;
    baker.shoes = shoes;
    baker.cheeks = blush;
    baker.apron = true;
    baker.trousers = true;
    baker.long_sleeves = false;
    baker.smile_open = true;
    baker.scale = 1.3;
    Person p = add_person(sb, "", baker);
    // Only the first id the counter cut yields is kept, and it is placed after the baker each
    // frame.
    const int counter_slot = add_scenery(sb, "counter", cut_scenery(counter, {230, 570}))[0];

    std::vector<int> buns;
    // Five buns, but only the first Cascade::balls are juggled; buns 3 and 4 stay in the basket
    // throughout.
    for (int k = 0; k < 5; ++k) buns.push_back(sb.object("bun"));
    const int basket_slot = sb.object("basket");
    const Picture &torso = sb.picture("torso"), &uarm = sb.picture("uarm"), &farm = sb.picture("farm");
    // The shoulder-to-elbow and elbow-to-hand vectors are the arm segment lengths reach() needs to
    // solve an arm to a target.
    const Vec2 uarm_v = uarm.point("elbow") - uarm.point("shoulder"), farm_v = farm.point("hand") - farm.point("elbow");
    // With the rim at -12 and the bottom at 34 the difference is 46, so basket_at.y = 544. Placed
    // by its rim, the basket's bottom lands at y 590.
    const Vec2 basket_at{655, 590 - (sb.picture("basket").point("bottom").y - sb.picture("basket").point("rim").y)};

    return sb.build([&](Frame& f) {
        const double t = f.t;
        place_scenery(f, walls);
        f.place(window, {170, 190}, 0);
        f.place(shelf_slot, {640, 150}, 0);
        // The hand starts 8 units past twelve and goes once round the face every 7 s.
        f.place(clock_hand, f.where(shelf_slot, "clock"), 8 + 256 * t / 7.0, "axle");

        // 0-2 s: the baker rises from behind the counter; 2-6 s: three buns hop out of the
        // basket into his hands and he shows them off; 7-12 s: he juggles them; then he tosses
        // them back into the basket one by one and throws up his arms.
        const double rise = smooth(t, 0, 2);
        // The hips rise from y 800, below the counter, to 470 over the first two seconds.
        const Vec2 hips{400, lerp(800, 470, rise)};
        const double show = smooth(t, 2.5, 4.5) - smooth(t, 4.5, 6.5);
        // show, juggle and cheer weight the poses: show adds the arms-out pose and cheer the
        // raised arms. Below, juggle blends the posed arms toward the angles solved by reach().
        const double juggle = smooth(t, 5.3, 7) - smooth(t, 12.9, 13.5);
        const double cheer = smooth(t, 13.2, 13.8);
        PersonPose pose;
        pose.lean = 4 * f.wave(4) * (1 - juggle) + 2 * f.wave(4 * beat) * juggle;
        pose.head = -6 * f.wave(5) + 6 * juggle * f.wave(2 * beat, 0.25);
        // Each a-side term has its b-side twin with the opposite sign, so the two arms mirror each
        // other.
        pose.ua = 24 + 60 * show + 80 * cheer;
        pose.fa = 40 - 10 * show - 40 * cheer;
        pose.ub = -24 - 60 * show - 80 * cheer;
        pose.fb = -40 + 10 * show + 40 * cheer;
        pose.la = -4;
        pose.lb = 4;

        // Each hand's inner point, where it throws, and outer point, where it catches; in one
        // second it throws, moves out, catches and scoops the bun back in.
        auto hand_at = [&](int side, double when) {
            // Side 0 is screen-left: inner x 320 and outer 278. Side 1 has inner 480 and outer
            // 522.
            const double sign = side ? 1 : -1;
            const Vec2 inner{400 + sign * 80, 428}, outer{400 + sign * 122, 420};
            // Before the first throw both hands wait where the cascade begins.
            const double phase = std::max(when, Cascade::start) - Cascade::start - side * Cascade::throw_every;
            const double u = phase - std::floor(phase);
            // The first half second carries the hand outward with a 10 px lift, peaking at u 0.25.
            // The second half scoops it back in, dipping 24 px at u 0.75 (y grows downward).
            if (u < 0.5) return lerp(inner, outer, smooth(u, 0, 0.5)) + Vec2{0, -10 * std::sin(2 * pi * u)};
            return lerp(outer, inner, smooth(u, 0.5, 1)) + Vec2{0, 24 * std::sin(2 * pi * (u - 0.5))};
        };
        for (int side = 0; side < 2; ++side) {
            const char* shoulder = side ? "shoulder_b" : "shoulder_a";
            // The shoulder is found by turning its offset from the hips by the lean, so the reach
            // starts where pose_person will put it.
            const Vec2 from = hips + rotate_units(torso.point(shoulder) - torso.point("hips"), pose.lean);
            // The arms bend in opposite senses so both elbows point outward.
            const LimbTurns arm = reach(from, hand_at(side, t), uarm_v, farm_v, side ? -1 : 1);
            double& upper = side ? pose.ub : pose.ua;
            double& lower = side ? pose.fb : pose.fa;
            // reach() gives the upper arm's angle with the lean included, so the lean is taken off
            // before it is stored; the forearm angle is stored as given. Both are blended in only
            // by the juggle weight.
            upper = lerp(upper, arm.upper - pose.lean, juggle);
            lower = lerp(lower, arm.lower, juggle);
        }
        pose_person(f, p, hips, pose);
        place_scenery(f, {counter_slot});
        f.place(basket_slot, basket_at, 0, "rim");

        // Where each bun is: resting in the basket, hopping to a hand, held (a second bun in the
        // same hand sits beside the first), flying from hand to hand, or tossed back.
        const Vec2 hands[2] = {f.where(p.fa, "hand"), f.where(p.fb, "hand")};
        const Vec2 on_fist{0, -18};
        for (int k = 0; k < 5; ++k) {
            // Resting spots are 17 px apart across the basket, with alternate buns 4 px higher.
            const Vec2 rest = basket_at + Vec2{-34 + 17.0 * k, -8.0 - 4 * (k % 2)};
            if (k >= Cascade::balls) {
                f.place(buns[k], rest, 0);
                continue;
            }
            // The hand holding the bun, -1 while it is in the air.
            auto holder = [&](double when) {
                // The bun starts in hand k % 2 and walks its own throws, k, k + 3 and so on. It is
                // in flight for flight after each, then lands in the other hand, 1 - i % 2.
                // Because balls is odd, throw i + 3 leaves from that same hand. For example, bun 1
                // is thrown from hand 1 at throw 1 and is next thrown from hand 0 at throw 4.
                int hand = k % 2;
                for (int i = k; i < Cascade::throws(); i += Cascade::balls) {
                    const double thrown = Cascade::throw_time(i);
                    if (when < thrown) break;
                    if (when < thrown + Cascade::flight) return -1;
                    hand = 1 - i % 2;
                }
                return hand;
            };
            const int hand = holder(t);
            Vec2 at;
            // The buns turn steadily, once a cycle, so their turning has no jolt at a catch.
            const double spin = 256 * std::max(0.0, t - Cascade::start) / (Cascade::balls * Cascade::throw_every);
            if (hand >= 0) {
                // Two buns in one hand: the one waiting for its turn sits a little outward.
                const bool second = (k == 2 && t < Cascade::throw_time(2)) || (k == 0 && t > Cascade::throw_time(Cascade::throws()));
                at = hands[hand] + on_fist + Vec2{second ? (hand ? 18.0 : -18.0) : 0.0, second ? 6.0 : 0.0};
            } else {
                int i = k;
                while (Cascade::throw_time(i + Cascade::balls) <= t) i += Cascade::balls;
                const double thrown = Cascade::throw_time(i), u = (t - thrown) / Cascade::flight;
                const int from = i % 2;
                // Both ends are read from hand_at at the throw and catch times, so the bun leaves
                // and meets the hand exactly.
                const Vec2 a = hand_at(from, thrown) + on_fist, b = hand_at(1 - from, thrown + Cascade::flight) + on_fist;
                // 4u(1 − u) is 1 at u 0.5, so the arc peaks 200 px above the straight line at
                // mid-flight.
                at = lerp(a, b, u) + Vec2{0, -200 * 4 * u * (1 - u)};
            }
            // Each bun starts its hop 0.35 s after the last: bun 0 from 2.0 to 5.4 s, bun 2 from
            // 2.7 to 6.1 s. The hop arcs up to 280 px at its middle.
            const double hop_in = smooth(t, 2.0 + 0.35 * k, 5.4 + 0.35 * k);
            at = lerp(rest, at, hop_in) + Vec2{0, -280 * std::sin(pi * hop_in)};
            // The toss back is staggered the same way, 12.2 to 13.2 s for bun 0, with a 110 px
            // arc. Hop and toss each add a full extra spin.
            const double toss = smooth(t, 12.2 + 0.35 * k, 13.2 + 0.35 * k);
            at = lerp(at, rest, toss) + Vec2{0, -110 * std::sin(pi * toss)};
            f.place(buns[k], at, spin + 256 * (hop_in + toss));
        }
    });
}

namespace {

// A brick block with seven staggered rows of five bricks, clipped to a slightly smaller box so the
// edge bricks are cut. Shade varies by one step with (i + j) % 3. An arched opening in the darkest
// soot shade sits over it, with a stone mantel on top and a hearth below. "hearth" is the point
// the block is stamped by.
Picture draw_fireplace(int brick, int stone, int soot)
{
    Layers L;
    L.push_back({rounded_box({0, 0}, {110, 95}, 6), mat(brick)});
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 5; ++i) {
            const double x = -88 + 44.0 * i + (j % 2) * 22, y = -80 + 26.0 * j;
            L.push_back({intersect(rounded_box({x, y}, {19, 10}, 2), rounded_box({0, 0}, {106, 91}, 5)),
                         no_outline(mat(brick, ramp_mid + (i + j) % 3 - 1))});
        }
    L.push_back({unite(rounded_box({0, 40}, {62, 55}, 2), circle({0, -10}, 62)), flat(ramp_index(soot, 1), ink)});
    L.push_back({rounded_box({0, -100}, {125, 12}, 4), mat(stone)});
    L.push_back({rounded_box({0, 96}, {120, 8}, 3), mat(stone, ramp_mid - 1)});
    return picture_of(L, {{"hearth", {0, 88}}});
}

// Each layer is a circle joined to a triangle rising to a point, 70 × size above it for the outer
// and 36 × size for the inner. All coordinates scale with size, and "base" is 20 × size below the
// centre.
Picture draw_flame(int outer, int inner, double size)
{
    Layers L;
    L.push_back({unite(circle({0, 0}, 22 * size), polygon({{-21 * size, -4 * size}, {0, -70 * size}, {21 * size, -4 * size}}, 0)),
                 mat(outer, ramp_mid + 1)});
    L.push_back({unite(circle({0, 4 * size}, 12 * size), polygon({{-11 * size, 2 * size}, {2 * size, -36 * size}, {11 * size, 2 * size}}, 0)),
                 no_outline(mat(inner, ramp_mid + 3))});
    return picture_of(L, {{"base", {0, 20 * size}}});
}

// The runner is an arc of 13 points from 0.33π to 0.67π with radii 190 and 192 about (0, -100). At
// π/2 it passes through (0, 92), the "base" point, so a turn about base rocks on its lowest point.
Picture draw_rocker(int wood)
{
    Layers L;
    L.push_back({rounded_box({0, -60}, {58, 80}, 22), mat(wood, ramp_mid - 1)});
    for (int k = -2; k <= 2; ++k) L.push_back({rounded_box({k * 20.0, -52}, {4, 60}, 2), mat(wood, ramp_mid - 3)});
    L.push_back({rounded_box({0, 28}, {66, 9}, 4), mat(wood)});
    for (int side = -1; side <= 1; side += 2) L.push_back({capsule({side * 52.0, 30}, {side * 56.0, 88}, 6), mat(wood)});
    std::vector<Vec2> runner;
    for (int k = 0; k <= 12; ++k) {
        const double a = pi * (0.33 + 0.34 * k / 12.0);
        runner.push_back({std::cos(a) * 190, -100 + std::sin(a) * 192});
    }
    L.push_back({stroke(runner, 6), mat(wood, ramp_mid + 1)});
    return picture_of(L, {{"base", {0, 92}}, {"seat", {0, 24}}}, 1.08);
}

struct Cat {
    // Object ids: figure is the rig rooted at the body, and the rest are its parts.
    int figure, body, head, tail, front, back;
};

Cat add_cat(SceneBuilder& sb, int fur, int eye, int nose, bool face_left)
{
    // When face_left is set, every cat picture is mirrored before it is registered.
    auto facing = [&](const Picture& p) { return face_left ? mirror_x(p) : p; };
    Layers body{{ellipse({0, 0}, 46, 24), mat(fur)}};
    // Four darker stripes at x -24, -10, 4 and 18, clipped to a slightly smaller ellipse than the
    // body.
    for (int k = 0; k < 4; ++k)
        body.push_back({intersect(rounded_box({-24.0 + 14 * k, -12}, {3, 12}, 2), ellipse({0, 0}, 44, 22)),
                        no_outline(mat(fur, ramp_mid - 3))});
    sb.picture("catbody", facing(picture_of(body, {{"centre", {0, 0}}, {"neck", {34, -12}}, {"tail", {-42, -6}},
                                            {"front", {26, 12}}, {"back", {-26, 12}}})));
    Layers head{{polygon({{-18, -10}, {-14, -34}, {-2, -16}}, 2), mat(fur)},
                {polygon({{18, -10}, {14, -34}, {2, -16}}, 2), mat(fur)},
                {circle({0, 0}, 20), mat(fur, ramp_mid + 1)}};
    // Per side: an eye, a slit pupil and two whiskers.
    for (int side = -1; side <= 1; side += 2) {
        head.push_back({ellipse({side * 8.0, -3}, 4.5, 6), flat(ramp_index(eye, ramp_mid + 2), ink)});
        head.push_back({ellipse({side * 8.0, -3}, 1.5, 5), flat(ink)});
        head.push_back({capsule({side * 8.0, 8}, {side * 24.0, 5}, 0.8), flat(grey_index(11))});
        head.push_back({capsule({side * 8.0, 10}, {side * 24.0, 12}, 0.8), flat(grey_index(11))});
    }
    head.push_back({polygon({{-3, 4}, {3, 4}, {0, 8}}, 1), flat(ramp_index(nose, ramp_mid + 1), ink)});
    sb.picture("cathead", facing(picture_of(head, {{"neck", {-6, 16}}})));
    sb.picture("cattail", facing(picture_of({{stroke({{0, 0}, {-14, -8}, {-22, -26}, {-16, -44}, {-6, -50}}, 5.5), mat(fur, ramp_mid - 1)}},
                                     {{"base", {0, 0}}})));
    sb.picture("catleg", facing(picture_of({{unite(capsule({0, 0}, {0, 24}, 7, 6), ellipse({3, 26}, 9, 6)), mat(fur, ramp_mid - 1)}},
                                    {{"top", {0, 0}}})));
    Cat c{};
    // Both legs reuse the one "catleg" picture. The joints are added head, tail, front leg, back
    // leg, the same order as the angles after the first one in scene_baba2's f.pose call.
    c.back = sb.object("catleg");
    c.tail = sb.object("cattail");
    c.body = sb.object("catbody");
    c.front = sb.object("catleg");
    c.head = sb.object("cathead");
    c.figure = sb.figure("cat", c.body, "centre");
    sb.joint(c.figure, c.head, "neck", c.body, "neck");
    sb.joint(c.figure, c.tail, "base", c.body, "tail");
    sb.joint(c.figure, c.front, "top", c.body, "front");
    sb.joint(c.figure, c.back, "top", c.body, "back");
    return c;
}

}  // namespace

Scene scene_baba2(const SceneSlot& slot)
{
    // The cat reaches for the ball to and fro, once every four seconds from 11.5 s.
    auto bat_reach = [](double t) { return smooth(t, 11.5, 12.2) * wave(t - 11.5, 4.0); };
    // Fifteen names matching the fifteen colours below, in order.
    enum { skin, hair, dress, shawl, stockings, shoes, wood, fire, flame, brick, ginger, yarn, stone, blush, eyes };
    const ScenePalette pal = make_palette({{236, 186, 150}, {232, 232, 240}, {50, 140, 135}, {222, 172, 55},
                                           {105, 90, 115}, {120, 45, 45}, {150, 72, 42}, {255, 120, 30},
                                           {255, 225, 90}, {172, 72, 60}, {238, 140, 50}, {240, 80, 145},
                                           {140, 128, 125}, {240, 120, 120}, {120, 210, 90}},
                                          {40, 16, 24}, {128, 84, 80});
    SceneBuilder sb(slot, pal);
    sb.staging().setting = Setting::room;

    // The sitting room at dusk: wallpaper, floorboards, a rug under the rocker, and the
    // fireplace, all still.
    constexpr int floor_top = 520;
    Canvas room = scenery_canvas();
    Layers walls;
    // The floor runs from y 520 to 604, with five board lines every 18 px from 528.
    walls.push_back({rounded_box({400, (floor_top + 604) / 2.0}, {410, (604 - floor_top) / 2.0}, 0), no_outline(mat(wood, ramp_mid - 4))});
    for (int k = 0; k < 5; ++k) walls.push_back({rounded_box({400, floor_top + 8 + 18.0 * k}, {410, 0.8}, 0), flat(ramp_index(wood, 2))});
    walls.push_back({rounded_box({400, floor_top + 2.0}, {410, 5}, 1), mat(wood, ramp_mid - 1)});
    // The rug is centred under the rocker's base, which is placed at (390, 584).
    walls.push_back({ellipse({420, 584}, 190, 22), mat(yarn, ramp_mid - 3)});
    walls.push_back({ellipse({420, 584}, 160, 15), no_outline(mat(shawl, ramp_mid - 2))});
    paint_layers(room, walls);
    // The fireplace is stamped into the still room canvas. The flame is a separate object set on
    // the hearth so it can move.
    stamp(room, draw_fireplace(brick, stone, fire), {150, 566}, "hearth");
    sb.picture("flame", draw_flame(fire, flame, 1.0));
    sb.picture("rocker", draw_rocker(wood));
    // The needle is held at "grip" at its origin, with its shaft running from y -46 to 30 and a
    // yarn knob at the end on -y.
    sb.picture("needle", picture_of({{capsule({0, -46}, {0, 30}, 2.2, 1.4), flat(grey_index(10), ink)},
                                     {circle({0, -48}, 4.5), mat(yarn, ramp_mid - 2)}},
                                    {{"grip", {0, 0}}}));
    sb.picture("yarn", draw_ball(yarn, 17, yarn));
    // The hair oval is clipped to a band from y -28 to -12 so only its crown shows over the face.
    Layers frame_pic{{rounded_box({0, 0}, {44, 54}, 4), mat(shawl, ramp_mid - 1)},
                     {rounded_box({0, 0}, {34, 44}, 2), no_outline(mat(dress, ramp_mid + 3))},
                     {ellipse({0, -6}, 14, 17), mat(skin)},
                     {intersect(ellipse({0, -12}, 16, 14), rounded_box({0, -20}, {20, 8}, 0)), mat(hair, ramp_mid - 3)},
                     {polygon({{-22, 44}, {0, 18}, {22, 44}}, 2), mat(dress, ramp_mid - 2)}};
    sb.picture("portrait", picture_of(frame_pic));

    const std::vector<int> parlour = add_scenery(sb, "room", cut_scenery(room));
    const int portrait = sb.object("portrait");
    const int flame_a = sb.object("flame");
    const int chair = sb.object("rocker");

    PersonLook granny;
    granny.head = HeadKind::granny_scarf;
    granny.skin = skin;
    granny.hair = hair;
    granny.dress = dress;
    granny.trim = shawl;
    granny.legs = stockings;
    granny.shoes = shoes;
    granny.cheeks = blush;
    granny.pattern = 3;
    granny.long_sleeves = true;
    granny.look = 0.3;
    granny.scale = 1.4;
    Person g = add_person(sb, "", granny);
    const int needle_a = sb.object("needle");
    const int needle_b = sb.object("needle");
    // Both needles follow a forearm's hand; their angles are set through pose.extra each frame.
    hold(sb, g, needle_a, "grip", g.fa, "hand");
    hold(sb, g, needle_b, "grip", g.fb, "hand");
    const int ball = sb.object("yarn");
    // The cat is added last.
    Cat cat = add_cat(sb, ginger, eyes, yarn, true);

    return sb.build([&](Frame& f) {
        const double t = f.t;
        const double end = smooth(t, 16, 16.6);   // the last two seconds: the pounce
        place_scenery(f, parlour);
        // The portrait jumps on its nail at the pounce and the flame flickers up and down, neither
        // turning, so each costs the show a plain copy.
        f.place(portrait, {690, 130 - end * 8 * hop(t - 16, 2 * beat)}, 0);
        // As end rises, the flicker crosses from a 2.9 s wave to a much faster one.
        const double flicker = (1 - end) * f.wave(2.9) + end * f.wave(4.0 / 12.5);
        f.place(flame_a, {150, 550 + 3 * flicker}, 0, "base");

        // At the pounce, the rock doubles in size and follows the beat.
        const double rock = 7 * f.wave(4.4) * (1 - end) + end * 14 * wave(t - 16, 4 * beat);
        f.place(chair, {390, 584}, rock, "base");
        // The seat is read after the chair is placed, so she moves with the rock.
        const Vec2 seat = f.where(chair, "seat");

        // She knits, both needles meeting in front; at the pounce she throws her hands up.
        const double knit = f.wave(2.9);
        PersonPose pose;
        pose.lean = rock;
        pose.head = 6 * f.wave(5.3) + end * 10;
        // The a and b arms mirror each other; end adds 150 and 50 to throw both arms up.
        pose.ua = -30 - 4 * knit + end * 150;
        pose.fa = -62 + 8 * knit + end * 50;
        pose.ub = 30 - 4 * knit - end * 150;
        pose.fb = 62 + 8 * knit - end * 50;
        pose.la = rock * 0.3 - 6;
        pose.lb = rock * 0.3 + 6;
        const double arm_a = pose.lean + pose.ua + pose.fa, arm_b = pose.lean + pose.ub + pose.fb;
        // Subtracting each arm's total turn sets the needles at an absolute +26 and -26, leaning
        // toward each other. A shared 10 × knit sways both together whatever the arms do.
        pose.extra = {-arm_a + 26 + 10 * knit, -arm_b - 26 + 10 * knit};
        pose_person(f, g, seat + Vec2{0, -4}, pose);

        // The yarn ball sits by her feet, rolls off to the right (7-11 s), is batted to and fro
        // by the cat and finally flies when the cat pounces.
        const double roll_x = curve({{0, 480}, {6.5, 485}, {11, 610}, {13.5, 560}, {16, 615}}, t);
        const double fly = smooth(t, 16.1, 17.9);
        const Vec2 ball_at{roll_x - 190 * fly, lerp(560, 470, fly) - 200 * std::sin(pi * fly)};
        // Rolling turns it by its travel over its circumference (radius 17: 107 px a turn).
        f.place(ball, ball_at, (roll_x - 480) / 107.0 * 256 + 512 * fly);

        const double creep = smooth(t, 6.5, 11.5);
        const double pounce = smooth(t, 16.2, 17.6);
        // The cat creeps from x 720 to 680 over 6.5–11.5 s, with a wander that fades as the creep
        // completes. It leans 30 px left only while bat_reach is positive. The pounce lifts it 150
        // px at its middle and carries it 120 px left.
        Vec2 body{lerp(720, 680, creep) + 20 * (1 - creep) * f.wave(8) - 30 * std::max(0.0, bat_reach(t)), 526};
        body.y -= 150 * std::sin(pi * pounce);
        body.x -= 120 * pounce;
        const double bat = bat_reach(t) * (1 - end);
        const double tail = 24 * f.wave(3.2) * (1 - end) + end * 30 * f.wave(6 * 1.0 / 12.5);
        // The legs step only while the creep is strictly under way.
        const double step = creep > 0 && creep < 1 ? 14 * f.wave(3.0) : 0;
        f.pose(cat.figure, body,
               {-40 * std::sin(pi * pounce) - 256 * pounce + 256 * smooth(t, 17.6, 18), 6 * f.wave(5) - 10 * creep,
                tail, 30 - step - 50 * std::max(0.0, bat) + 40 * std::sin(pi * pounce), 10 + step - 30 * std::sin(pi * pounce)});
    });
}

namespace {

// A lit glossy glass body, the spread inside, a label band with lettering, a highlight in the
// lightest glass shade, and a rim. "mouth" is 84 px above the centre and "foot" 80 below it.
Picture draw_jar(int glass, int spread, int label, int cream)
{
    Layers L;
    Material g = mat(glass, ramp_mid + 1);
    g.light = 3.5;
    g.gloss = 3;
    L.push_back({rounded_box({0, 0}, {66, 80}, 22), g});
    L.push_back({rounded_box({0, 6}, {58, 68}, 18), no_outline(mat(spread, ramp_mid))});
    L.push_back({rounded_box({0, 12}, {66, 30}, 4), mat(label)});
    L.push_back({text_shape("NUGETA", {-54, 2}, 3.6, 1.8), flat(ramp_index(cream, ramp_mid + 3), ink)});
    L.push_back({rounded_box({-40, -30}, {6, 22}, 4), no_outline(mat(glass, ramp_size - 1))});
    L.push_back({rounded_box({0, -82}, {50, 6}, 3), mat(glass, ramp_mid - 1)});
    return picture_of(L, {{"mouth", {0, -84}}, {"foot", {0, 80}}});
}

// The slice is two top lobes joined to a box, with a crumb face inset. With spread_on it gets a
// glossy spread patch; without it, seven crumb dots.
Picture draw_bread(int crust, int crumb, int spread, bool spread_on)
{
    Layers L;
    Shape slice = unite({circle({-30, -34}, 28), circle({30, -34}, 28), rounded_box({0, 4}, {54, 46}, 10)});
    L.push_back({slice, mat(crust)});
    Shape inner = unite({circle({-30, -32}, 21), circle({30, -32}, 21), rounded_box({0, 4}, {46, 38}, 8)});
    L.push_back({inner, no_outline(mat(crumb, ramp_mid + 1))});
    if (spread_on) {
        Material m = no_outline(mat(spread, ramp_mid + 1));
        m.gloss = 2;
        L.push_back({unite({circle({-24, -28}, 18), circle({22, -30}, 18), rounded_box({0, 0}, {38, 30}, 12)}), m});
    } else {
        for (int k = 0; k < 7; ++k)
            L.push_back({circle({-32.0 + 11 * k, -10.0 + 9 * (k % 3)}, 1.8), no_outline(mat(crumb, ramp_mid - 3))});
    }
    return picture_of(L, {{"bottom", {0, 50}}});
}

}  // namespace

Scene scene_nugeta(const SceneSlot& slot)
{
    // Fifteen names matching the fifteen colours below, in order.
    enum { skin, hair, shirt, shorts, socks, sneakers, choc, nut, cream, label, glass, crust, knife, blush, lid };
    const ScenePalette pal = make_palette({{242, 194, 160}, {74, 42, 30}, {62, 162, 222}, {62, 62, 142},
                                           {246, 246, 246}, {222, 62, 62}, {112, 60, 30}, {202, 142, 72},
                                           {250, 236, 202}, {222, 42, 42}, {202, 222, 236}, {202, 132, 62},
                                           {202, 206, 216}, {240, 128, 120}, {232, 182, 52}},
                                          {42, 18, 10}, {236, 224, 186});
    SceneBuilder sb(slot, pal);
    sb.staging().setting = Setting::room;

    // The kitchen: a tiled splashback over the worktop the jar and the plate stand on, and the
    // floor where the kid stands, all still.
    constexpr int worktop = 490, floor_top = 540;
    // The worktop and cabinets run from the left edge to about x 580, leaving the right side clear
    // for the kid.
    constexpr double counter_end = 580;
    Canvas kitchen = scenery_canvas();
    Layers fitted{{rounded_box({400, (floor_top + 604) / 2.0}, {410, (604 - floor_top) / 2.0}, 0), no_outline(mat(nut, ramp_mid - 2))}};
    for (int k = 0; k < 4; ++k) fitted.push_back({rounded_box({400, floor_top + 8 + 16.0 * k}, {410, 0.8}, 0), flat(ramp_index(nut, 3))});
    // The splashback is centred at (290, 445) with a half height of 45, spanning y 400 to 490 down
    // to the worktop.
    fitted.push_back({rounded_box({counter_end / 2, 445}, {counter_end / 2 + 10, 45}, 0), no_outline(mat(glass, ramp_mid + 2))});
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 20; ++i)
            fitted.push_back({rounded_box({15 + 30.0 * i, 415 + 30.0 * j}, {13.5, 13.5}, 2), no_outline(mat(glass, ramp_mid + 3 + (i + j) % 2))});
    fitted.push_back({rounded_box({counter_end / 2, worktop + 6.0}, {counter_end / 2 + 4, 7}, 3), mat(crust, ramp_mid + 2)});
    fitted.push_back({rounded_box({counter_end / 2 - 4, (worktop + 605) / 2.0 + 6}, {counter_end / 2 - 4, (600 - worktop) / 2.0}, 2), mat(crust, ramp_mid - 1)});
    // Four cabinet doors 142 px apart from x 72, each with a handle 30 px above its centre.
    for (int k = 0; k < 4; ++k) {
        const double x = 72 + 142.0 * k;
        fitted.push_back({rounded_box({x, 556}, {62, 38}, 4), mat(crust, ramp_mid)});
        fitted.push_back({rounded_box({x, 526}, {16, 3}, 1.5), mat(knife, ramp_mid + 1)});
    }
    paint_layers(kitchen, fitted);
    const std::vector<int> kitchen_tiles = add_scenery(sb, "kitchen", cut_scenery(kitchen));

    sb.picture("jar", draw_jar(glass, choc, label, cream));
    Layers lid_pic{{rounded_box({0, 0}, {56, 16}, 6), mat(lid)}};
    for (int k = -5; k <= 5; ++k) lid_pic.push_back({rounded_box({k * 9.0, 2}, {1.5, 10}, 1), no_outline(mat(lid, ramp_mid - 3))});
    lid_pic.push_back({rounded_box({0, -10}, {50, 3}, 1), no_outline(mat(lid, ramp_mid + 4))});
    sb.picture("lid", picture_of(lid_pic));
    sb.picture("knife", picture_of({{rounded_box({0, -40}, {7, 34}, 3), mat(choc, ramp_mid + 2)},
                                    {polygon({{-9, 0}, {9, 0}, {8, 80}, {0, 92}, {-8, 80}}, 1), mat(knife, ramp_mid + 1)},
                                    {polygon({{-7, 62}, {8, 62}, {8, 80}, {0, 92}, {-8, 80}}, 1), no_outline(mat(choc))}},
                                   {{"tip", {0, 88}}, {"handle", {0, -50}}}));
    // Plain and spread bread are separate objects, both placed each frame and swapped by hiding
    // one.
    sb.picture("bread", draw_bread(crust, cream, choc, false));
    sb.picture("breadnut", draw_bread(crust, cream, choc, true));
    sb.picture("plate", picture_of({{ellipse({0, 0}, 90, 18), mat(glass, ramp_mid + 3)},
                                    {ellipse({0, -2}, 64, 10), no_outline(mat(glass, ramp_mid + 1))}},
                                   {{"top", {0, -6}}}));
    Layers hazel{{circle({0, 4}, 15), mat(nut)}, {polygon({{-14, -2}, {0, -22}, {14, -2}}, 3), mat(nut, ramp_mid - 2)},
                 {capsule({0, -20}, {2, -26}, 2), mat(choc)}};
    sb.picture("hazelnut", picture_of(hazel, {}, 1.5));

    const int plate = sb.object("plate");
    const int bread_plain = sb.object("bread");
    const int bread_spread = sb.object("breadnut");
    const int jar = sb.object("jar");
    const int lid_slot = sb.object("lid");
    PersonLook kid;
    kid.head = HeadKind::kid;
    kid.skin = skin;
    kid.hair = hair;
    kid.dress = shirt;
    kid.trim = shorts;
    kid.legs = socks;
    kid.shoes = sneakers;
    kid.cheeks = blush;
    kid.trousers = true;
    kid.pattern = 2;
    kid.look = -0.8;
    kid.smile_open = true;
    kid.scale = 1.15;
    // The knife and the hazelnuts are created after the kid.
    Person p = add_person(sb, "kid", kid);
    const int knife_slot = sb.object("knife");
    std::vector<int> nuts;
    for (int k = 0; k < 4; ++k) nuts.push_back(sb.object("hazelnut"));

    return sb.build([&](Frame& f) {
        const double t = f.t;
        // joy reaches 1 by 10.3 s and drives the jumping below.
        const double joy = smooth(t, 10, 10.3);   // the last two seconds

        place_scenery(f, kitchen_tiles);
        const Vec2 jar_foot{250, worktop};
        // A bell-shaped tilt peaks at -4 at 1 s, when the lid pops, and fades within about a
        // second. For example, at 1.7 s it is -4 × e⁻¹ ≈ -1.5.
        f.place(jar, jar_foot, -4 * std::exp(-std::pow((t - 1) / 0.7, 2)), "foot");
        // The lid pops at 1 s, turns over twice in the air and lands on the left.
        const double pop = smooth(t, 1, 4);
        // The lid starts 172 px above the jar's foot, just over its mouth 164 px up, and lands at
        // (84, 474) after a 200 px arc.
        const Vec2 lid_at = lerp(jar_foot + Vec2{0, -172}, Vec2{84, worktop - 16}, pop) + Vec2{0, -200 * std::sin(pi * pop)};
        f.place(lid_slot, lid_at, -512 * pop);

        const Vec2 plate_top{470, worktop - 30};
        f.place(plate, plate_top + Vec2{0, 6}, 0, "top");
        // The knife dips into the jar (3-5 s), carries spread to the bread (5-6.5 s), spreads it
        // to and fro (6.5-9 s) and flies off; the spread shows from 7.5 s.
        const Vec2 above{300, -20}, in_jar{250, 320}, on_bread{470, 370};
        // Each stage blends from the previous stage's result, so the dip, the carry, the spreading
        // and the fly-off must stay in this order.
        Vec2 tip = lerp(above, in_jar, smooth(t, 2.5, 4.5));
        tip = lerp(tip, on_bread, smooth(t, 4.8, 6.5));
        // The spreading rises over 6.3–6.8 s and dies away over 7.8–8.6 s; the tip sways up to 36
        // px either side.
        const double spreading = smooth(t, 6.3, 6.8) * (1 - smooth(t, 7.8, 8.6));
        tip.x += 36 * spreading * wave(t - 6.5, 2.0);
        tip = lerp(tip, Vec2{900, -100}, smooth(t, 9.4, 11.4));
        // The knife turns from 30 to -20 while carrying, sways 15 units (50 × 0.3) while
        // spreading, and makes one full turn flying off. It is placed by "tip", so tip is where
        // the blade's point goes.
        const double knife_turn = lerp(30, -20, smooth(t, 4.8, 6.5)) + 50 * spreading * wave(t - 6.5, 2.0) * 0.3 +
                                  256 * smooth(t, 9.4, 11.4);
        f.place(knife_slot, tip, knife_turn, "tip");

        // The kid watches, bouncing; at 9 s takes the bread and from 10 s jumps for joy with it.
        const double take = smooth(t, 9.0, 10.0);
        PersonPose pose;
        pose.lean = -4 * f.wave(3.8) + joy * 8 * wave(t - 10, 4 * beat);
        pose.head = 6 * f.wave(4.3) - 10 * take;
        pose.ua = 20 + 30 * take + joy * (30 + 20 * hop(t - 10, 2 * beat));
        pose.fa = 20 + 40 * take;
        pose.ub = -20 - 10 * f.wave(3.8) - joy * (70 + 20 * hop(t - 10, 2 * beat, 0.5));
        pose.fb = -10 - joy * 20;
        pose.la = 6 + joy * 16 * hop(t - 10, 2 * beat);
        pose.lb = -6 - joy * 16 * hop(t - 10, 2 * beat);
        // The hips bounce 6 px while she watches and up to 50 px more in the joy jumps.
        const Vec2 hips{650, 468 - 6 * f.hop(1.9) - joy * 50 * hop(t - 10, 2 * beat)};
        pose_person(f, p, hips, pose);

        // Read after pose_person so the bread follows this frame's hand; take carries it from the
        // plate to the hand.
        const Vec2 hand = f.where(p.fa, "hand");
        const Vec2 bread_at = lerp(plate_top, hand + Vec2{-36, 36}, take);
        const double bread_turn = take * 30 + joy * 20 * wave(t - 10, 2 * beat);
        f.place(bread_plain, bread_at, bread_turn, "bottom");
        f.place(bread_spread, bread_at, bread_turn, "bottom");
        // Both slices share position and turn, so the swap at 7.5 s shows no jump.
        const bool spread = t >= 7.5;
        f.hide(bread_plain, spread);
        f.hide(bread_spread, !spread);

        // Hazelnuts rain down in the last seconds, tumbling.
        for (std::size_t k = 0; k < nuts.size(); ++k) {
            // The nuts start at 9.6, 10.0, 10.4 and 10.8 s, 180 px apart from x 120. Each falls
            // -30 + 260 s + 80 s², reaching y 310 one second after it starts. Alternate nuts spin
            // 300 units a second in opposite directions.
            const double start = 9.6 + 0.4 * k;
            const double fall = std::max(0.0, t - start);
            f.place(nuts[k], {120 + 180.0 * k + 30 * f.wave(1.5, 0.25 * k), -30 + 260 * fall + 80 * fall * fall},
                    (k % 2 ? 300 : -300) * fall);
            f.hide(nuts[k], t < start);
        }
    });
}
