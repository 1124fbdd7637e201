// scenes_out.cpp -- the outdoor grandma scenes: the park, the bicycle ride, the ski slope.
#include <cmath>

#include "painting/font.h"
#include "media.h"
#include "rigging/motion.h"
#include "rigging/parts.h"
#include "painting/scenery.h"
#include "scenes/shared.h"

namespace {

using Layers = std::vector<std::pair<Shape, Material>>;

// Builds a spiky sun from 2 * rays star points, stepping pi / rays radians so the points close one
// full circle. Even points sit at 1.45 r and odd points at 1.05 r, so with rays = 12 there are 24
// points 15 degrees apart. A disk of radius r with light 3 is listed after the rays, covering
// their inner ends.
Picture draw_sun(int ramp, double r, int rays)
{
    Layers L;
    std::vector<Vec2> v;
    for (int k = 0; k < 2 * rays; ++k) {
        const double a = pi * k / rays;
        const double rr = k % 2 ? r * 1.05 : r * 1.45;
        v.push_back({std::cos(a) * rr, std::sin(a) * rr});
    }
    L.push_back({polygon(v, 2), mat(ramp, ramp_mid - 1)});
    Material face = mat(ramp, ramp_mid + 2);
    face.light = 3;
    L.push_back({circle({0, 0}, r), face});
    return picture_of(L);
}

// Draws a fruit tree whose trunk is a trapezoid running from y = 0 down to y = 110, widening from
// 14 to 20 half-width. One side branch, a crown made from five merged circles and seven fruits
// follow it. The "root" point is the middle of the trunk's base, so stamping at a ground point
// stands the tree on it.
Picture draw_tree(int trunk, int leaves, int fruit)
{
    Layers L;
    L.push_back({polygon({{-14, 0}, {14, 0}, {20, 110}, {-20, 110}}, 3), mat(trunk)});
    L.push_back({capsule({0, 40}, {-36, 10}, 6, 4), mat(trunk)});
    Material crown = mat(leaves);
    crown.light = 3.5;
    L.push_back({unite({circle({0, -40}, 58), circle({-50, -10}, 42), circle({50, -12}, 44), circle({-22, 20}, 36),
                        circle({26, 18}, 38)}),
                 crown});
    // The fruits step 37 rotation units apart around a radius-38 circle centred at (0, -20). Seven
    // steps total 259 units; the eight 32-unit spokes of the wheel below suggest 256 units make a
    // turn, so the fruit wrap about once around the crown.
    for (int k = 0; k < 7; ++k) {
        const Vec2 p = rotate_units({0, -38}, k * 37.0) + Vec2{0, -20};
        L.push_back({circle(p, 6), mat(fruit, ramp_mid + 1)});
    }
    return picture_of(L, {{"root", {0, 110}}}, 1.25);
}

// Draws a park bench with three back slats at y = -40, -26 and -12 and a seat plank at y = 4. Each
// side gets an upright iron leg and a splayed leg reaching x = ±90. Both legs end at y = 36, which
// is where the "feet" point sits.
Picture draw_bench(int wood, int iron)
{
    Layers L;
    for (int k = 0; k < 3; ++k) L.push_back({rounded_box({0, -40.0 + 14 * k}, {95, 5}, 2), mat(wood)});
    L.push_back({rounded_box({0, 4}, {100, 6}, 2), mat(wood, ramp_mid + 1)});
    // side takes only the values -1 and 1, mirroring each pair of iron legs.
    for (int side = -1; side <= 1; side += 2) {
        L.push_back({capsule({side * 80.0, -46}, {side * 80.0, 36}, 3.5), mat(iron)});
        L.push_back({capsule({side * 80.0, 6}, {side * 90.0, 36}, 3.5), mat(iron)});
    }
    return picture_of(L, {{"feet", {0, 36}}});
}

// Draws a small bird facing left: two leg lines ending at y = 26, a tail wedge on the right, an
// ellipse body, a head circle, a beak and an ink eye. "feet" lies between the leg tips; "shoulder"
// is where the wing picture is jointed on.
Picture draw_bird_body(int feathers, int beak)
{
    Layers L;
    L.push_back({capsule({2, 16}, {-4, 26}, 1.5), mat(beak)});
    L.push_back({capsule({10, 16}, {8, 26}, 1.5), mat(beak)});
    L.push_back({polygon({{18, 0}, {38, -8}, {40, 2}}, 2), mat(feathers, ramp_mid - 2)});
    L.push_back({ellipse({6, 4}, 20, 14), mat(feathers)});
    L.push_back({circle({-14, -8}, 11), mat(feathers, ramp_mid + 1)});
    L.push_back({polygon({{-24, -10}, {-34, -6}, {-24, -4}}, 1), mat(beak)});
    L.push_back({circle({-17, -11}, 2.6), flat(ink)});
    return picture_of(L, {{"feet", {3, 26}}, {"shoulder", {8, -2}}}, 1.5);
}

// A single four-point wing polygon whose "root" lies near its narrow end, so turning it about the
// joint sweeps the tip.
Picture draw_wing(int feathers)
{
    return picture_of({{polygon({{0, 0}, {10, -6}, {30, -2}, {24, 6}}, 4), mat(feathers, ramp_mid - 1)}},
                      {{"root", {2, 0}}}, 1.5);
}

}  // namespace

Scene scene_baba1(const SceneSlot& slot)
{
    // The enum values index the palette, so their order must match the order of the fifteen
    // colours passed to make_palette.
    enum { skin, hair, dress, trim, stockings, shoes, grass, bark, leaves, sun, wood, bird, beak, blush, bag };
    const ScenePalette pal = make_palette({{238, 190, 160}, {205, 205, 215}, {150, 110, 205}, {245, 205, 225},
                                           {205, 170, 150}, {90, 55, 75}, {100, 180, 70}, {130, 85, 50},
                                           {55, 150, 75}, {255, 208, 60}, {190, 120, 60}, {115, 125, 165},
                                           {250, 150, 40}, {240, 130, 140}, {205, 60, 60}},
                                          {28, 20, 48}, {140, 204, 250});
    SceneBuilder sb(slot, pal);
    sb.staging().setting = Setting::day;

    sb.picture("sun", draw_sun(sun, 40, 12));
    // The tree and bench stay local pictures; they are only stamped into the still background and
    // are never registered as moving objects.
    const Picture tree = draw_tree(bark, leaves, bag), bench = draw_bench(wood, bark);
    Layers tufts;
    // Nine grass blades spaced 30 apart, from x = -120 to x = 120. Their tip heights vary with k %
    // 3 and k % 2, and their shade runs from ramp_mid - 1 to ramp_mid + 1.
    for (int k = 0; k < 9; ++k) {
        const double x = -120 + 30.0 * k;
        tufts.push_back({polygon({{x - 10, 0}, {x - 4, -22 - 6.0 * (k % 3)}, {x, -4}, {x + 6, -26 + 4.0 * (k % 2)}, {x + 10, 0}}, 1),
                         mat(grass, ramp_mid + (k % 3) - 1)});
    }
    const Picture grass_tufts = picture_of(tufts, {{"ground", {0, 0}}});
    sb.picture("bird", draw_bird_body(bird, beak));
    sb.picture("wing", draw_wing(bird));
    // The cane is a 110-long shaft with a hooked handle drawn back to (-20, -8). The "grip" point
    // at (0, -4) is near the top of the shaft.
    Layers cane{{stroke({{0, 0}, {0, 110}}, 3.5), mat(bark, ramp_mid + 1)}};
    cane.push_back({stroke({{0, 0}, {-3, -10}, {-12, -14}, {-20, -8}}, 3.5), mat(bark, ramp_mid + 1)});
    sb.picture("cane", picture_of(cane, {{"grip", {0, -4}}}));
    Layers handbag{{rounded_box({0, 20}, {22, 18}, 6), mat(bag)},
                   {stroke({{-12, 4}, {-8, -8}, {8, -8}, {12, 4}}, 2.5), mat(bag, ramp_mid - 2)},
                   {rounded_box({0, 12}, {6, 3}, 1), flat(ramp_index(sun, ramp_mid + 1), ink)}};
    sb.picture("handbag", picture_of(handbag, {{"strap", {0, -8}}}));

    // The park: a line of trees far off, the lawn with its sandy path, the apple tree, the bench
    // and tufts of grass, all still.
    Canvas park = scenery_canvas();
    paint_gradient(park, 330, 440, hair, 10, 14, true);
    Layers land;
    // Fourteen dark crowns are spaced 64 apart starting at x = -20, so the last one sits at 812
    // and the row spans the whole 800-wide canvas. Their heights step with k % 3 and their sizes
    // with k % 2.
    for (int k = 0; k < 14; ++k)
        land.push_back({circle({-20 + 64.0 * k, 470 - 14.0 * (k % 3)}, 44 + 8.0 * (k % 2)), no_outline(mat(leaves, ramp_mid - 3 + k % 2))});
    // Half-width 410 about x = 400 covers -10 to 810, a little past each canvas edge, so no gap
    // shows at either side.
    land.push_back({rounded_box({400, 545}, {410, 62}, 0), no_outline(mat(grass, ramp_mid - 1))});
    land.push_back({rounded_box({400, 493}, {410, 12}, 0), no_outline(mat(grass, ramp_mid - 2))});
    // The path band tilts slightly, running from y 520-566 at the left to 508-552 at the right.
    // The next layer draws its thin upper edge.
    land.push_back({polygon({{-10, 520}, {810, 508}, {810, 552}, {-10, 566}}, 6), no_outline(mat(wood, ramp_mid + 4))});
    land.push_back({polygon({{-10, 518}, {810, 506}, {810, 510}, {-10, 522}}, 0), no_outline(mat(wood, ramp_mid + 2))});
    for (int k = 0; k < 30; ++k) {
        // Multiplying k by 211 and 37 and taking remainders scatters the specks without a random
        // source. For example, k = 4 gives x = 844 % 800 = 44 and y = 572 + 148 % 24 = 576.
        const double x = (k * 211) % 800, y = 572 + (k * 37) % 24;
        land.push_back({ellipse({x, y}, 6, 2.5), no_outline(mat(grass, ramp_mid + 1 + k % 2))});
    }
    paint_layers(park, land);
    stamp(park, tree, {120, 528}, "root");
    stamp(park, bench, {560, 530}, "feet");
    stamp(park, grass_tufts, {300, 578}, "ground");
    // Everything painted into park is cut into scenery pieces. The returned slots must be placed
    // every frame, which the build callback does with place_scenery.
    const std::vector<int> lawn = add_scenery(sb, "park", cut_scenery(park));
    const int sun_slot = sb.object("sun");

    PersonLook granny;
    granny.head = HeadKind::granny_bun;
    granny.skin = skin;
    granny.hair = hair;
    granny.dress = dress;
    granny.trim = trim;
    granny.legs = stockings;
    granny.shoes = shoes;
    granny.cheeks = blush;
    granny.pattern = 1;
    granny.glasses = true;
    granny.look = 0.7;
    granny.scale = 1.25;
    Person g = add_person(sb, "", granny);
    const int cane_slot = sb.object("cane");
    const int bag_slot = sb.object("handbag");
    // The cane's "grip" is attached to the hand point of g.fa and the handbag's "strap" to the
    // hand of g.fb, so each follows its forearm.
    hold(sb, g, cane_slot, "grip", g.fa, "hand");
    hold(sb, g, bag_slot, "strap", g.fb, "hand");

    // Each bird bundles a body object, a wing object and the figure built from them. The figure is
    // anchored at the body's "feet", and the wing is jointed at the body's "shoulder".
    struct Bird { int body, wing, fig; };
    std::vector<Bird> birds;
    for (int k = 0; k < 3; ++k) {
        Bird b{sb.object("bird"), sb.object("wing"), -1};
        b.fig = sb.figure("bird" + std::to_string(k), b.body, "feet");
        sb.joint(b.fig, b.wing, "root", b.body, "shoulder");
        birds.push_back(b);
    }

    // The callback runs once per frame with the frame time in f.t. Each object is positioned anew
    // every frame from t alone.
    return sb.build([&](Frame& f) {
        const double t = f.t;
        place_scenery(f, lawn);
        // The sun turns 256 * t / 22 units, one full turn every 22 s if 256 units make a turn.
        f.place(sun_slot, {690, 90}, 256 * t / 22.0);

        // 0-10 s: a slow walk in from the left, one step every two seconds, the cane going
        // ahead. 10-14 s: she stops and scatters crumbs from the bag. 20-22 s: the birds take
        // off and she waves the cane after them.
        const double walk = 1 - smooth(t, 8.5, 10.5);
        // x passes through -120 at 0 s, 120 at 5 s and 330 at 10.5 s, where she stops.
        const double x = curve({{0, -120}, {5, 120}, {10.5, 330}}, t);
        // One sine period every 4 s swings the legs once each way, giving a step every two
        // seconds. walk holds at 1 until 8.5 s and reaches 0 by 10.5 s, fading the stride out as
        // she arrives.
        const double phase = t / 4.0;
        const double swing = std::sin(2 * pi * phase) * walk;
        // The crumb throw rises over 10.5-12.5 s, holds at 1 until 13 s and falls back by 15.5 s.
        // wave_cane reaches 1 at 20.4 s and stays there to the end.
        const double throw_crumbs = smooth(t, 10.5, 12.5) - smooth(t, 13, 15.5);
        const double wave_cane = smooth(t, 20, 20.4);
        PersonPose pose;
        pose.lean = 6 * walk + 3 * f.wave(4.4) * (1 - walk);
        pose.head = 4 * f.wave(4.6) + 10 * throw_crumbs;
        pose.la = 14 * swing;
        pose.lb = -14 * swing;
        // While waving, the upper arm adds up to 120 units plus a beat-timed swing, lifting the
        // cane overhead.
        pose.ua = -20 - 8 * swing + wave_cane * (120 + 16 * wave(t - 20, 2 * beat));
        pose.fa = 14 + wave_cane * (10 + 30 * hop(t - 20, 2 * beat));
        pose.ub = 8 + 8 * swing - 75 * throw_crumbs;
        pose.fb = -20 * throw_crumbs;
        // arm_a and arm_b sum every turn down each arm. Each extra turn subtracts that sum, so
        // whatever it turns ends near its own upright, with only the small added sway left.
        const double arm_a = pose.lean + pose.ua + pose.fa;
        const double arm_b = pose.lean + pose.ub + pose.fb;
        pose.extra = {-arm_a + 4 * swing, -arm_b + 6 * f.wave(3.5)};
        // y grows downward here, since the sun sits at y = 90 above ground near 500. Subtracting
        // therefore lifts the hips: by up to 4 at each stride and by up to 18 in the hops while
        // she waves the cane.
        const Vec2 hips{x, 450 - 4 * std::fabs(swing) - 18 * hop(t - 20, 4 * beat) * wave_cane};
        pose_person(f, g, hips, pose);

        for (std::size_t k = 0; k < birds.size(); ++k) {
            const Bird& b = birds[k];
            // The birds land at 13, 14.2 and 15.4 s. Each glides in over the 4.5 s before its
            // landing time and leaves about 20.1-21.7 s.
            const double land = 13.0 + 1.2 * k;
            const Vec2 ground{470.0 + 62 * k, 556.0 - 6 * (k % 2)};
            const Vec2 sky{900.0 + 40 * k, 140.0 + 50 * k};
            // (k == 1) counts as 1 only for the middle bird, which flies off toward x = 580
            // instead of 880.
            const Vec2 away{880.0 - 300 * (k == 1), -80.0 - 30 * k};
            const double arrive = smooth(t, land - 4.5, land);
            const double leave = smooth(t, 20.1 + 0.25 * k, 21.7 + 0.1 * k);
            Vec2 at = lerp(sky, ground, arrive);
            // The sine lifts the path by up to 50 at the middle of the glide, so the birds swoop
            // in on an arc rather than a straight line.
            at.y -= 50 * std::sin(pi * arrive);
            at = lerp(at, away, leave);
            // A bird pecks only while it is on the ground: arrive is 1 and leave is 0. The hop
            // phase shifts by 0.3 per bird so they pecks don't line up.
            const double peck = (1 - leave) * arrive * 22 * f.hop(3.6, 0.3 * k);
            // flying is 1 before the glide starts and after take-off, and 0 on the ground. It
            // fades the wing flap and the raised wing angle.
            const double flying = std::max(1 - arrive, leave);
            const double flap = flying * (leave > 0 ? 40 * f.wave(4 * 1.0 / 12.5) : 22 * f.wave(4.0));
            const double tilt = -peck + leave * 40 + (1 - arrive) * 10;
            // The first value turns the whole bird about its feet; the second turns the wing at
            // its shoulder joint.
            f.pose(b.fig, at, {tilt, -30 * flying + flap});
        }
    });
}

namespace {

double cycle(double v) { return v - std::floor(v); }

// The cloud is a merged outline of four circles over a rounded flat base, with light 2. The scene
// passes k = 1.0 and k = 0.7 for its two clouds.
Picture draw_cloud(int ramp, double k)
{
    Material m = mat(ramp, ramp_mid + 2);
    m.light = 2;
    return picture_of({{unite({circle({-40, 6}, 24), circle({-12, -10}, 32), circle({24, -4}, 28), circle({48, 10}, 18),
                               rounded_box({4, 18}, {60, 12}, 10)}),
                        m}},
                      {}, k);
}

// A step-through granny bike, wheel centres 140 apart, the saddle low enough for a seated rider
// to reach the pedals. Points: the wheel centres, the crank axle, where the rider sits and where
// the hands hold the bars.
Picture draw_bike(int paint, int tyre, int flowers, int leaf)
{
    Layers L;
    Material tube = mat(paint);
    const Vec2 rear{-70, 0}, front{70, 0}, crank{-5, 0}, seat{-30, -36}, head{48, -58};
    // The closed stroke rear -> crank -> seat -> rear forms the rear triangle. The next stroke
    // runs the down tube to the head and the fork to the front hub.
    L.push_back({stroke({rear, crank, seat, rear}, 4.5), tube});
    L.push_back({stroke({crank, head, front}, 4.5), tube});
    L.push_back({stroke({seat + Vec2{-4, 0}, seat + Vec2{6, -2}}, 4), tube});
    L.push_back({capsule(seat, seat + Vec2{-2, -8}, 3), mat(tyre)});
    L.push_back({rounded_box(seat + Vec2{-4, -11}, {16, 5}, 4), mat(tyre)});
    // The handlebar curves back from the head to head + (-22, -20), so the "bars" point at head +
    // (-20, -20) lies on the grips.
    L.push_back({stroke({head, head + Vec2{-4, -16}, head + Vec2{-22, -20}}, 3.5), mat(tyre, ramp_mid + 3)});
    L.push_back({circle(crank, 9), mat(tyre, ramp_mid + 3)});
    // The basket of flowers on the handlebars.
    const Vec2 b = head + Vec2{26, -8};
    for (int k = 0; k < 5; ++k) {
        const Vec2 p = b + Vec2{-14.0 + 7 * k, -16.0 - 6 * (k % 2)};
        // Each stem runs from a flower head down to the basket rim. The basket polygon is listed
        // after the flowers and stems, over their lower ends.
        L.push_back({capsule(p, b + Vec2{-6.0 + 3 * k, 0}, 1.4), flat(ramp_index(leaf, ramp_mid))});
        L.push_back({circle(p, 5), mat(flowers, ramp_mid + (k % 3))});
    }
    L.push_back({polygon({b + Vec2{-20, -4}, b + Vec2{20, -4}, b + Vec2{15, 18}, b + Vec2{-15, 18}}, 2), mat(tyre, ramp_mid + 4)});
    return picture_of(L, {{"rear", rear}, {"front", front}, {"crank", crank}, {"saddle", seat + Vec2{-4, -16}},
                          {"bars", head + Vec2{-20, -20}}});
}

// Both crank arms on their axle, a pedal at each end; the pedals are 2 * reach apart.
Picture draw_cranks(int metal, int pedal, double reach)
{
    // Both crank arms are one rigid capsule through the axle. Turning the picture about "axle"
    // therefore always keeps the two pedals opposite each other.
    Layers L{{capsule({0, -reach}, {0, reach}, 3.5), mat(metal, ramp_mid - 1)}};
    for (int side = -1; side <= 1; side += 2) L.push_back({rounded_box({0, side * reach}, {8, 3.5}, 1.5), mat(pedal, ramp_mid - 2)});
    L.push_back({circle({0, 0}, 5), mat(metal, ramp_mid + 2)});
    return picture_of(L, {{"axle", {0, 0}}, {"pedal_a", {0, -reach}}, {"pedal_b", {0, reach}}});
}

Picture draw_spoked_wheel(int tyre, int spoke, double k)
{
    // The tyre is a ring from radius 32 to 40. Eight spokes 32 units apart reach radius 33, just
    // inside it.
    Layers L{{subtract(circle({0, 0}, 40), circle({0, 0}, 32)), mat(tyre, ramp_mid - 2)}};
    for (int s = 0; s < 8; ++s) L.push_back({capsule({0, 0}, rotate_units({0, -33}, s * 32.0), 1.2), flat(ramp_index(spoke, ramp_mid + 2))});
    L.push_back({circle({0, 0}, 5), mat(spoke)});
    return picture_of(L, {}, k);
}

}  // namespace

Scene scene_baba4(const SceneSlot& slot)
{
    // As in the park scene, the enum order must match the colour order given to make_palette.
    enum { skin, hair, dress, scarf, stockings, shoes, bike, tyre, spoke, field, hill, cloud, wing, flower, blush };
    const ScenePalette pal = make_palette({{240, 192, 158}, {226, 226, 234}, {242, 140, 62}, {62, 174, 94},
                                           {232, 202, 172}, {112, 70, 42}, {212, 40, 56}, {50, 50, 58},
                                           {206, 212, 222}, {240, 212, 82}, {112, 192, 92}, {236, 242, 255},
                                           {120, 90, 230}, {252, 112, 172}, {240, 126, 120}},
                                          {18, 38, 30}, {132, 196, 246});
    SceneBuilder sb(slot, pal);
    sb.staging().setting = Setting::day;

    // The countryside: hills far off, a meadow of flowers and the lane she rides along.
    constexpr int lane_top = 572;
    Canvas set = scenery_canvas();
    paint_gradient(set, 400, 470, cloud, 9, 12, true);
    Layers land;
    land.push_back({ellipse({130, 520}, 260, 96), no_outline(mat(hill, ramp_mid - 1))});
    land.push_back({ellipse({560, 530}, 330, 88), no_outline(mat(hill, ramp_mid - 2))});
    land.push_back({ellipse({820, 510}, 160, 70), no_outline(mat(hill, ramp_mid - 1))});
    land.push_back({rounded_box({400, 536}, {410, 40}, 0), no_outline(mat(hill, ramp_mid))});
    for (int k = 0; k < 60; ++k) {
        // Sixty dots are scattered by remainders of k * 137 and k * 53 over x 0-799 and y 470-569.
        // Two in three take the flower colour; every third, where k % 3 == 0, takes the field
        // colour.
        const double x = (k * 137) % 800, y = 470 + (k * 53) % 100;
        land.push_back({circle({x, y}, 2.5 + (k % 3)), no_outline(mat(k % 3 ? flower : field, ramp_mid + (k % 4)))});
    }
    // The lane box spans lane_top to 604, centred at 588 with half-height 16.
    land.push_back({rounded_box({400, (lane_top + 604) / 2.0}, {410, (604 - lane_top) / 2.0}, 0), no_outline(mat(field, ramp_mid - 3))});
    land.push_back({rounded_box({400, lane_top + 1.0}, {410, 2}, 0), flat(ramp_index(field, ramp_mid - 5))});
    // Sixteen ruts spaced 50 apart, starting at x = 25, run along the lane at y = 590.
    for (int k = 0; k < 16; ++k) land.push_back({ellipse({25 + 50.0 * k, 590}, 9, 2), flat(ramp_index(field, ramp_mid - 5))});
    paint_layers(set, land);

    sb.picture("cloud", draw_cloud(cloud, 1.0));
    sb.picture("cloud2", draw_cloud(cloud, 0.7));
    // The tree drawing is reused with the shoe brown as bark, the hill green as leaves and the
    // flower pink as fruit.
    sb.picture("tree", draw_tree(shoes, hill, flower));
    sb.picture("bike", draw_bike(bike, tyre, flower, hill));
    sb.picture("wheel", draw_spoked_wheel(tyre, spoke, 1.0));
    // The same reach sets where the pedals sit on the cranks. With 14 here the pedals are 28
    // apart.
    constexpr double crank_reach = 14;
    sb.picture("cranks", draw_cranks(spoke, tyre, crank_reach));
    sb.picture("scarf", picture_of({{stroke({{0, 0}, {-20, 4}, {-42, -2}, {-64, 6}, {-84, 2}}, 6), mat(scarf)}},
                                   {{"knot", {0, 0}}}));
    Layers fly{{polygon({{0, 0}, {-20, -18}, {-26, 4}}, 3), mat(wing, ramp_mid + 1)},
               {polygon({{0, 0}, {20, -18}, {26, 4}}, 3), mat(wing, ramp_mid + 1)},
               {capsule({0, -8}, {0, 10}, 3), flat(ink)}};
    sb.picture("butterfly", picture_of(fly));

    const std::vector<int> country = add_scenery(sb, "country", cut_scenery(set));
    const int cloud_a = sb.object("cloud");
    const int cloud_b = sb.object("cloud2");
    const int tree = sb.object("tree");
    const int scarf_slot = sb.object("scarf");
    PersonLook granny;
    granny.head = HeadKind::granny_bun;
    granny.skin = skin;
    granny.hair = hair;
    granny.dress = dress;
    granny.trim = scarf;
    granny.legs = stockings;
    granny.shoes = shoes;
    granny.cheeks = blush;
    granny.pattern = 3;
    granny.look = 0.9;
    granny.smile_open = true;
    granny.knees = true;
    granny.side_on = true;
    granny.scale = 1.2;
    // Far arm and leg behind the bike, near leg and arm in front of it.
    int rear = 0, front = 0, frame_slot = 0, cranks = 0;
    Layering layering;
    layering.arm_a_behind = true;
    layering.leg_b_over_torso = true;
    layering.between = [&] {
        rear = sb.object("wheel");
        front = sb.object("wheel");
        frame_slot = sb.object("bike");
        cranks = sb.object("cranks");
    };
    Person g = add_person(sb, "", granny, layering);
    const int butterfly = sb.object("butterfly");
    const Picture& cranks_pic = sb.picture("cranks");
    // Each contact pairs a body part's point with an object's point: both feet with the two
    // pedals, and the g.fa hand with the bars.
    sb.staging().contacts = {{g.sa, sb.picture("shin").point("foot"), cranks, cranks_pic.point("pedal_a")},
                             {g.sb, sb.picture("shin").point("foot"), cranks, cranks_pic.point("pedal_b")},
                             {g.fa, sb.picture("farm").point("hand"), frame_slot, sb.picture("bike").point("bars")}};
    const Picture &thigh = sb.picture("thigh"), &shin = sb.picture("shin");
    // The bone vectors come from the pictures' own points (hip to knee, knee to foot, and so on).
    // reach uses them below to solve each limb's two turns for a given end point.
    const Vec2 thigh_v = thigh.point("knee") - thigh.point("hip"), shin_v = shin.point("foot") - shin.point("knee");
    const Picture &uarm = sb.picture("uarm"), &farm = sb.picture("farm"), &torso = sb.picture("torso");
    const Vec2 uarm_v = uarm.point("elbow") - uarm.point("shoulder"), farm_v = farm.point("hand") - farm.point("elbow");

    return sb.build([&](Frame& f) {
        const double t = f.t;
        // dash goes from 0 to 1 over 13-13.5 s.
        const double dash = smooth(t, 13, 13.5);   // the last two seconds: a wheelie and away
        place_scenery(f, country);
        // The clouds drift left at 8 and 6 per second, giving a little depth.
        f.place(cloud_a, {560 - 8 * t, 90}, 0);
        f.place(cloud_b, {180 - 6 * t, 150}, 0);
        // A tree goes by every nine seconds; it is hidden while it jumps back to the right.
        auto pass = [](double when) { return when * 140 / 1300.0; };
        f.place(tree, {1000 - 1300 * cycle(pass(t)), 586}, 0, "root");
        f.hide(tree, f.jump_near([&](double when) { return static_cast<long>(std::floor(pass(when))); }));

        // The bike: bumping gently along the lane, then up on its back wheel and off to the right.
        const double x = 360 + 40 * f.wave(6.5) + dash * 700 * std::pow(clamp01((t - 13.3) / 1.7), 2);
        const double bump = 2 * f.hop(2.3);
        // The rear hub sits 40 above lane_top + 14, the wheel's radius, so the tyre rests on the
        // lane when bump is 0.
        const Vec2 rear_at{x - 70, lane_top + 14 - 40 - bump};
        const double wheelie = -28 * smooth(t, 13.1, 13.6);
        // The frame is placed about its "rear" point, so the wheelie tilts it up around the back
        // hub.
        f.place(frame_slot, rear_at, wheelie, "rear");
        const double roll = 100 * t + dash * 900 * std::pow(clamp01((t - 13) / 2.0), 2);
        f.place(rear, rear_at, roll);
        // The front wheel and the cranks read their positions from the frame after it is placed
        // this frame. Moving these lines above the frame's place call would make them lag behind
        // it.
        f.place(front, f.where(frame_slot, "front"), roll);
        // One turn of the pedals every four seconds, quicker for the dash.
        const double pedal = 256 * (t / 4.0 + dash * std::pow(std::max(0.0, t - 13), 2) * 0.6);
        f.place(cranks, f.where(frame_slot, "crank"), pedal, "axle");
        const Vec2 pedal_a = f.where(cranks, "pedal_a"), pedal_b = f.where(cranks, "pedal_b");

        // She sits on the saddle, leaning toward the bars; each foot stays on its pedal, the knees
        // forward, and both hands on the bars until the near one waves at the dash.
        const Vec2 hips = f.where(frame_slot, "saddle") + Vec2{0, -6};
        PersonPose pose;
        pose.lean = 14 + wheelie;
        pose.head = -6 * f.wave(4.1) - wheelie * 0.5;
        // Each hip position is the torso's hip offset turned by the lean and added to the hips.
        // reach then finds the thigh and shin turns that bring the foot to the pedal; the -1 picks
        // the bend that keeps the knees forward.
        const LimbTurns leg_a = reach(hips + rotate_units(torso.point("hip_a") - torso.point("hips"), pose.lean), pedal_a,
                                      thigh_v, shin_v, -1);
        const LimbTurns leg_b = reach(hips + rotate_units(torso.point("hip_b") - torso.point("hips"), pose.lean), pedal_b,
                                      thigh_v, shin_v, -1);
        pose.la = leg_a.upper;
        pose.ka = leg_a.lower;
        pose.lb = leg_b.upper;
        pose.kb = leg_b.lower;
        const Vec2 bars = f.where(frame_slot, "bars");
        auto grip = [&](const char* shoulder, Vec2 hand) {
            const Vec2 at = hips + rotate_units(torso.point(shoulder) - torso.point("hips"), pose.lean);
            return reach(at, hand, uarm_v, farm_v, 1);
        };
        // The arms use the same solver with +1, the opposite bend. ua and ub are then made
        // relative to the lean.
        const LimbTurns arm_a = grip("shoulder_a", bars), arm_b = grip("shoulder_b", bars);
        pose.ua = arm_a.upper - pose.lean;
        pose.fa = arm_a.lower;
        // As dash rises, the near arm blends from its grip on the bars to a raised wave around
        // -90.
        pose.ub = (arm_b.upper - pose.lean) * (1 - dash) + dash * (-90 + 20 * wave(t - 13, 2 * beat));
        pose.fb = arm_b.lower * (1 - dash) + dash * -20;
        pose_person(f, g, hips, pose);
        // The scarf hangs from the neck point. It flutters a little all the time and more, and
        // lower, during the dash.
        f.place(scarf_slot, f.where(g.torso, "neck"), 10 * f.wave(3.1) + dash * 16 * f.wave(0.4) - 10 * dash, "knot");

        // x completes one sine period per 9 s and y completes two, so the butterfly traces a
        // figure-eight 300 wide and 140 tall around (560, 260). During the dash it drifts up and
        // right while spinning.
        const Vec2 loop{560 + 150 * std::sin(2 * pi * t / 9.0), 260 + 70 * std::sin(4 * pi * t / 9.0)};
        f.place(butterfly, loop + Vec2{dash * 300, -dash * 200}, 30 * f.wave(4.5) + dash * 256 * (t - 13));
    });
}

Scene scene_baba7(const SceneSlot& slot)
{
    // As in the other scenes, the enum order must match the fifteen colours given to make_palette.
    enum { skin, hair, suit, trim, trousers, boots, ski, snow, fir, bark, moon, pole, blush, pompom, rock };
    const ScenePalette pal = make_palette({{238, 190, 162}, {202, 212, 242}, {226, 50, 62}, {246, 246, 252},
                                           {42, 52, 112}, {62, 62, 72}, {250, 202, 40}, {226, 238, 255},
                                           {38, 122, 82}, {112, 72, 52}, {250, 242, 182}, {152, 156, 170},
                                           {240, 126, 136}, {250, 120, 200}, {152, 142, 202}},
                                          {16, 20, 52}, {92, 80, 148});
    SceneBuilder sb(slot, pal);
    sb.staging().setting = Setting::dusk;

    Layers peaks{{polygon({{-160, 0}, {-40, -170}, {20, -100}, {80, -190}, {190, 0}}, 3), mat(rock)}};
    // Intersecting the snow-cap shapes with the same peak polygon trims the caps to the mountain
    // outline.
    peaks.push_back({intersect(polygon({{-160, 0}, {-40, -170}, {20, -100}, {80, -190}, {190, 0}}, 3),
                               unite(polygon({{-90, -100}, {-40, -175}, {10, -110}, {-20, -90}, {-50, -115}}, 0),
                                     polygon({{40, -120}, {80, -195}, {130, -110}, {100, -100}, {80, -130}}, 0))),
                     no_outline(mat(snow, ramp_mid + 3))});
    const Picture peaks_pic = picture_of(peaks, {{"foot", {0, 0}}});
    // Dusk on the slope: the last pink light low in the sky behind the mountains, the mountains
    // and the snow field she skis over, all still.
    constexpr int snow_top = 548;
    Canvas slope = scenery_canvas();
    paint_gradient(slope, 330, 470, pompom, 3, 8, true);
    // snowfield[0] is the near snow from snow_top to 604; snowfield[1] is a far band from y 470 to
    // 550.
    Layers snowfield{{rounded_box({400, (snow_top + 604) / 2.0}, {410, (604 - snow_top) / 2.0}, 0), no_outline(mat(snow, ramp_mid))},
                     {rounded_box({400, 470 + 40.0}, {410, 40}, 0), no_outline(mat(snow, ramp_mid - 1))}};
    for (int k = 0; k < 9; ++k)
        snowfield.push_back({ellipse({50 + 90.0 * k, snow_top + 2.0}, 70, 8), no_outline(mat(snow, ramp_mid + 1 + k % 2))});
    for (int k = 0; k < 24; ++k)
        snowfield.push_back({ellipse({(k * 173) % 800 + 0.0, snow_top + 18.0 + (k * 29) % 34}, 10, 1.5), no_outline(mat(snow, ramp_mid - 2))});
    // Order matters here. The far band is painted first and the peaks are stamped over it. The
    // band is then erased from the list so that painting the rest leaves it untouched, while the
    // near snow and drifts cover the foot of the peaks.
    paint_layers(slope, {snowfield[1]});
    stamp(slope, peaks_pic, {150, 470}, "foot");
    stamp(slope, peaks_pic, {530, 480}, "foot");
    snowfield.erase(snowfield.begin() + 1);
    paint_layers(slope, snowfield);
    const std::vector<int> snow_tiles = add_scenery(sb, "slope", cut_scenery(slope));

    sb.picture("moon", picture_of({{subtract(circle({0, 0}, 40), circle({18, -10}, 34)), mat(moon, ramp_mid + 2)}}));
    Layers firp{{rounded_box({0, 10}, {7, 14}, 2), mat(bark)}};
    for (int k = 0; k < 3; ++k) {
        // The three tiers step 32 higher and 13 narrower each time: half-widths 52, 39 and 26 at y
        // = -10, -42 and -74. Each tier gets a snow fringe along its lower edge.
        const double y = -10.0 - 32 * k, w = 52.0 - 13 * k;
        firp.push_back({polygon({{-w, y}, {0, y - 48}, {w, y}}, 3), mat(fir, ramp_mid - k + 1)});
        firp.push_back({polygon({{-w + 6, y - 2}, {-w * 0.4, y - 10}, {0, y - 3}, {w * 0.4, y - 10}, {w - 6, y - 2}}, 2),
                        no_outline(mat(snow, ramp_mid + 3))});
    }
    sb.picture("fir", picture_of(firp, {{"root", {0, 24}}}));
    sb.picture("flake", draw_star(snow, 10, 6));
    // The skis run from x = -70 to x = 60, with the tip turned up to (72, -8). The "boot" point
    // sits just behind their centre.
    sb.picture("skis", picture_of({{stroke({{-70, 0}, {60, 0}, {72, -8}}, 4), mat(ski)}}, {{"boot", {-4, -2}}}, 1.25));
    sb.picture("pole", picture_of({{capsule({0, 0}, {0, 90}, 2.2), mat(pole)}, {circle({0, 80}, 6), mat(pole, ramp_mid - 2)},
                                   {capsule({0, -4}, {0, 10}, 4), mat(trim)}},
                                  {{"grip", {0, 2}}}));
    // The ramp rises from its "foot" at the origin to a lip at (86, -72).
    Layers kicker{{polygon({{-120, 0}, {60, -70}, {90, -70}, {90, 0}}, 6), mat(snow, ramp_mid + 1)}};
    kicker.push_back({polygon({{-60, -10}, {70, -60}, {74, -50}, {-40, -6}}, 0), no_outline(mat(snow, ramp_mid - 2))});
    sb.picture("kicker", picture_of(kicker, {{"lip", {86, -72}}, {"foot", {0, 0}}}));

    const int moon_slot = sb.object("moon");
    std::vector<int> firs = {sb.object("fir"), sb.object("fir"), sb.object("fir")};
    const int kick = sb.object("kicker");
    PersonLook granny;
    granny.head = HeadKind::helmet;
    granny.skin = skin;
    granny.hair = hair;
    granny.dress = suit;
    granny.trim = pompom;
    granny.legs = trousers;
    granny.shoes = boots;
    granny.cheeks = blush;
    granny.trousers = true;
    granny.long_sleeves = true;
    granny.glasses = true;
    granny.look = 0.9;
    granny.smile_open = true;
    granny.scale = 1.0;
    Person g = add_person(sb, "", granny, true);
    const int skis = sb.object("skis");
    const int pole_a = sb.object("pole");
    const int pole_b = sb.object("pole");
    // The skis follow the foot point of g.la; pose.extra below sets their turn.
    hold(sb, g, skis, "boot", g.la, "foot");
    hold(sb, g, pole_a, "grip", g.fa, "hand");
    hold(sb, g, pole_b, "grip", g.fb, "hand");
    std::vector<int> flakes = {sb.object("flake"), sb.object("flake")};

    return sb.build([&](Frame& f) {
        const double t = f.t;
        place_scenery(f, snow_tiles);
        f.place(moon_slot, {660, 90}, -10 + 6 * f.wave(8));
        // Firs slide by, each hidden while it jumps back to the right.
        for (std::size_t k = 0; k < firs.size(); ++k) {
            // Each fir loops over 1100 at 170 per second, about 6.5 s per pass. The k / 3 offset
            // spaces the three firs a third of a loop apart.
            auto pass = [k](double when) { return when * 170 / 1100.0 + k / 3.0; };
            f.place(firs[k], {950 - 1100 * cycle(pass(t)), 532 + 8.0 * (k % 2)}, 0, "root");
            f.hide(firs[k], f.jump_near([&](double when) { return static_cast<long>(std::floor(pass(when))); }));
        }
        // The ramp comes into view at 7 s; she meets its lip at 10 s, takes off, turns a full
        // somersault and lands at 11.6 s.
        const double ramp_x = 214 - 170 * (t - 10);
        f.place(kick, {ramp_x, 560}, 0, "foot");
        f.hide(kick, t < 5.2);
        // air runs from 0 to 1 over 10-11.6 s. The sine gives a 300-high arc peaking at 10.8 s,
        // and the ramp climb raises her 70 beforehand, which fades out as air grows.
        const double air = clamp01((t - 10.0) / 1.6);
        const double jump_y = -300 * std::sin(pi * air) - 70 * smooth(t, 8.9, 10.0) * (1 - air);
        // flip adds a full 256-unit turn to the lean and the legs over 10.15-11.45 s. tuck peaks
        // halfway through, pulling in the arms and knees while crouch eases off.
        const double flip = 256 * smooth(t, 10.15, 11.45);
        const double tuck = std::sin(pi * smooth(t, 10.1, 11.5));
        const double crouch = 1 - tuck;
        PersonPose pose;
        pose.lean = 22 * crouch + 6 * f.wave(3.5) * crouch + flip;
        pose.head = -10 * crouch;
        pose.ua = -40 - 20 * f.wave(3.5) + 60 * tuck;
        pose.fa = -20;
        pose.ub = -50 - 20 * f.wave(3.5, 0.5) - 60 * tuck;
        pose.fb = -20;
        pose.la = -24 * crouch + flip + 40 * tuck;
        pose.lb = pose.la + 6;   // both boots on the skis
        const double arm_a = pose.lean + pose.ua + pose.fa, arm_b = pose.lean + pose.ub + pose.fb;
        const double leg_a = pose.la;
        // Poles trail backwards; skis stay level with the ground except in the air.
        pose.extra = {-leg_a + flip, -arm_a + 40, -arm_b + 30};
        // The sideways sway fades out over 7-9 s, before the ramp. During the jump the hips move
        // 120 forward, and the crouch bounce stops while she is tucked.
        const Vec2 hips{300 + 30 * f.wave(5.5) * (1 - smooth(t, 7, 9)) + 120 * smooth(t, 10, 11.6), 478 + 8 * f.hop(3.5) * crouch + jump_y};
        pose_person(f, g, hips, pose);

        for (std::size_t k = 0; k < flakes.size(); ++k) {
            // Each flake falls over 4 s from y = -20 to 600 while drifting left by 60, spinning
            // all the while. The k / 3 offset staggers them, and each is hidden as its fall count
            // wraps back to the top.
            auto fall = [k](double when) { return when / 4.0 + k / 3.0; };
            const double c = cycle(fall(t));
            f.place(flakes[k], {120 + 250.0 * k + 40 * f.wave(3.8, 0.3 * k) - 60 * c, -20 + 620 * c}, 256 * t / 3.0);
            f.hide(flakes[k], f.jump_near([&](double when) { return static_cast<long>(std::floor(fall(when))); }));
        }
    });
}
