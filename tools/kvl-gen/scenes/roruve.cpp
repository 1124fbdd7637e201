// roruve.cpp -- night: a grandma on the moon fishes for stars.
#include <cmath>
#include <vector>

#include "painting/scenery.h"
#include "rigging/motion.h"
#include "rigging/parts.h"
#include "scenes/shared.h"

// Everything is set up once and the returned lambda places it all each frame. The enum, pictures
// and objects are fixed first. Objects are created in the order stars, shooting star, first cloud,
// moon, granny, rod, catch, second cloud. The rod and catch must exist before the hold calls chain
// them to her hand.
Scene scene_roruve(const SceneSlot& slot)
{
    // Each enum value is the position of a colour in the list below, so the two must stay in the
    // same order: twelve names, twelve colours.
    enum { skin, hair, dress, shawl, stockings, shoes, moon, gold, ice, cloud, rod, blush };
    const ScenePalette pal = make_palette({grandma_colours.skin, grandma_colours.hair, grandma_colours.dress,
                                           grandma_colours.scarf, grandma_colours.stockings, grandma_colours.shoes,
                                           {248, 236, 172}, {255, 218, 80}, {140, 220, 255}, {92, 104, 170},
                                           {150, 100, 60}, grandma_colours.blush},
                                          {8, 10, 40}, {14, 18, 52});
    SceneBuilder sb(slot, pal);
    sb.staging().setting = Setting::night;

    // Night over the hills: a faint glow along the horizon, dark hills and a village with its
    // windows lit, far below the moon; still.
    Canvas land = scenery_canvas();
    paint_gradient(land, 430, 520, cloud, 1, 3, true);
    Layers hills;
    hills.push_back({ellipse({150, 590}, 260, 90), no_outline(mat(cloud, 2))});
    hills.push_back({ellipse({620, 600}, 320, 80), no_outline(mat(cloud, 1))});
    // Seven houses 38 px apart from x 470, their bases staggered by 0, 6 or 12 px. The window
    // shade steps down with k % 3; for example k = 4 sits at (622, 546) with a window at ramp_mid
    // + 1.
    for (int k = 0; k < 7; ++k) {
        const Vec2 at{470 + 38.0 * k, 540 + 6.0 * (k % 3)};
        hills.push_back({polygon({at + Vec2{-15, 0}, at + Vec2{-15, -20}, at + Vec2{0, -34}, at + Vec2{15, -20}, at + Vec2{15, 0}}, 1),
                         flat(ramp_index(cloud, 1), -1)});
        hills.push_back({rounded_box(at + Vec2{0, -12}, {4, 4}, 1), flat(ramp_index(gold, ramp_mid + 2 - k % 3))});
    }
    paint_layers(land, hills);
    const std::vector<int> night_land = add_scenery(sb, "hills", cut_scenery(land));

    Material moon_m = mat(moon, ramp_mid + 1);
    moon_m.light = 3.5;
    // A radius-120 disc minus a radius-118 disc raised 48 px leaves a crescent thickest at the
    // bottom, where "seat" (0, 80) lies. The four craters sit 100 px out at turns of -30, -10, 10
    // and 30, with radii of 7 or 9. They are clipped to a slightly thinner crescent (116 minus
    // 122) so none pokes past the rim.
    Layers crescent{{subtract(circle({0, 0}, 120), circle({0, -48}, 118)), moon_m}};
    for (int k = 0; k < 4; ++k)
        crescent.push_back({intersect(circle(rig_rotate({0, 100}, -30.0 + 20 * k), 7.0 + 2 * (k % 2)),
                                      subtract(circle({0, 0}, 116), circle({0, -48}, 122))),
                            no_outline(mat(moon, ramp_mid - 2))});
    // "centre" is the pivot the moon rocks about each frame; "seat" is read back with f.where to
    // put granny on it.
    sb.picture("moon", picture_of(crescent, {{"seat", {0, 80}}, {"centre", {0, 0}}}));
    Material cloud_m = mat(cloud, ramp_mid);
    cloud_m.light = 2;
    sb.picture("cloud", picture_of({{unite({circle({-40, 6}, 22), circle({-10, -8}, 30), circle({26, 0}, 24), rounded_box({0, 16}, {62, 10}, 8)}),
                                     cloud_m}}));
    sb.picture("star", draw_star(gold, 16));
    sb.picture("star2", draw_star(ice, 11, 4));
    // The tail tapers back along -x from the head at the origin, so moving rightward it trails
    // behind.
    Layers shooting{{polygon({{0, -5}, {-150, -1}, {-150, 1}, {0, 5}}, 0), flat(ramp_index(ice, ramp_mid + 3), -1)}};
    shooting.push_back({polygon({{0, -3}, {-90, -1}, {-90, 1}, {0, 3}}, 0), flat(white, -1)});
    sb.picture("shooting", picture_of(shooting, {{"head", {0, 0}}}));
    sb.picture("rod", picture_of({{capsule({0, 0}, {0, -150}, 3.5, 2), mat(rod)}, {circle({0, -20}, 7), mat(rod, ramp_mid - 3)}},
                                 {{"grip", {0, -4}}, {"tip", {0, -150}}}));
    // The line hangs 110 px from "top". The star's ten vertices alternate between radius 18 and
    // 8.1 (18 × 0.45), centred at (0, 128). They start straight up at -pi/2 and step pi/5 each.
    Layers catch_pic{{capsule({0, 0}, {0, 110}, 0.9), flat(grey_index(12))}};
    std::vector<Vec2> v;
    for (int k = 0; k < 10; ++k) {
        const double a = -pi / 2 + pi * k / 5;
        const double rr = k % 2 ? 18 * 0.45 : 18;
        v.push_back({std::cos(a) * rr, 128 + std::sin(a) * rr});
    }
    Material starm = mat(gold, ramp_mid + 1);
    starm.gloss = 2;
    catch_pic.push_back({polygon(v, 1.5), starm});
    sb.picture("catch", picture_of(catch_pic, {{"top", {0, 0}}}));

    std::vector<int> stars;
    // Even k gets the gold "star", odd k the smaller ice "star2". The spots array below has
    // exactly five entries, indexed by the same k.
    for (int k = 0; k < 5; ++k) stars.push_back(sb.object(k % 2 ? "star2" : "star"));
    const int shoot = sb.object("shooting");
    const int cloud_a = sb.object("cloud");
    const int moon_slot = sb.object("moon");
    PersonLook granny = grandma_look({skin, hair, dress, shawl, stockings, shoes, blush}, 0.95);
    granny.look = 0.5;
    Person g = add_person(sb, "", granny);
    const int rod_slot = sb.object("rod");
    const int line = sb.object("catch");
    // The catch's top hangs from the rod's tip and the rod's grip sits in forearm b's hand, so the
    // catch follows the rod, which follows the hand.
    hold(sb, g, rod_slot, "grip", g.fb, "hand");
    hold(sb, g, line, "top", rod_slot, "tip");
    const int cloud_b = sb.object("cloud");

    const Vec2 spots[] = {{90, 90}, {200, 220}, {690, 80}, {560, 170}, {740, 300}};
    return sb.build([&](Frame& f) {
        const double t = f.t;
        place_scenery(f, night_land);
        for (std::size_t k = 0; k < stars.size(); ++k) {
            f.place(stars[k], spots[k], 40 * f.wave(5, 0.2 * k));
            // Each star hides on one frame in nine, offset by 3k. Star 0 hides on frames 0, 9,
            // 18…, star 1 on 6, 15…, star 2 on 3, 12…, and stars 3 and 4 repeat stars 0 and 1.
            f.hide(stars[k], (static_cast<int>(f.frame) + 3 * static_cast<int>(k)) % 9 == 0);
        }
        const double streak = smooth(t, 2, 3.3);
        f.place(shoot, lerp(Vec2{-60, 40}, Vec2{900, 260}, streak), 12);
        // It is hidden a tenth of a second beyond its 2–3.3 s travel at each end, while it rests
        // on its start or end point.
        f.hide(shoot, t < 1.9 || t > 3.4);
        // The clouds drift in opposite directions, a rightward at 10 px/s and b leftward at 12
        // px/s.
        f.place(cloud_a, {160 + 10 * t, 470}, 0);
        f.place(cloud_b, {650 - 12 * t, 500}, 0);

        // The moon rocks like a cradle; she sits in it fishing, lifts her catch at 1.6 s and waves
        // goodbye with her free hand from 2.5 s, through the fade.
        const double rock = 7 * f.wave(4.0);
        f.place(moon_slot, {400, 330}, rock, "centre");
        const double lift = smooth(t, 1.4, 2.3);
        const double bye = smooth(t, 2.3, 2.7);
        PersonPose pose;
        // Lean follows the moon's rock so she tilts with her seat.
        pose.lean = rock;
        pose.head = 5 * f.wave(3) - 8 * lift;
        pose.ub = -40 - 40 * lift + 6 * f.wave(2.2);
        pose.fb = -30 - 20 * lift;
        pose.ua = 20 + bye * (100 + 25 * wave(t - 2.5, 2 * beat));
        pose.fa = -10 + bye * 30 * hop(t - 2.5, 2 * beat);
        pose.la = -30 + 16 * f.wave(2.6);
        pose.lb = 30 + 16 * f.wave(2.6, 0.4);
        // rod_abs is the rod's angle on screen, and arm_b is the turn already built up along her
        // arm.
        const double rod_abs = 52 - 22 * lift + 4 * f.wave(2.2);
        const double arm_b = pose.lean + pose.ub + pose.fb;
        // Subtracting arm_b leaves the rod at rod_abs whatever the arm does. The catch gets
        // -rod_abs so its total is near zero and it hangs straight. Its sway shrinks to nothing as
        // lift reaches 1.
        pose.extra = {rod_abs - arm_b, -rod_abs - 6 * f.wave(1.8) * (1 - lift)};
        // The seat is read after the moon is placed, so she rides the rock; the 6 px lift sets her
        // on the crescent.
        pose_person(f, g, f.where(moon_slot, "seat") + Vec2{0, -6}, pose);
    });
}
