// baba1.cpp -- a grandma walks in the park and feeds the birds.
#include <cmath>
#include <vector>

#include "painting/scenery.h"
#include "rigging/motion.h"
#include "rigging/parts.h"
#include "scenes/shared.h"

namespace {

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

Picture draw_bench(int wood, int iron)
{
    Layers L;
    for (int k = 0; k < 3; ++k) L.push_back({rounded_box({0, -40.0 + 14 * k}, {95, 5}, 2), mat(wood)});
    L.push_back({rounded_box({0, 4}, {100, 6}, 2), mat(wood, ramp_mid + 1)});
    for (int side = -1; side <= 1; side += 2) {
        L.push_back({capsule({side * 80.0, -46}, {side * 80.0, 36}, 3.5), mat(iron)});
        L.push_back({capsule({side * 80.0, 6}, {side * 90.0, 36}, 3.5), mat(iron)});
    }
    return picture_of(L, {{"feet", {0, 36}}});
}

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

Picture draw_wing(int feathers)
{
    return picture_of({{polygon({{0, 0}, {10, -6}, {30, -2}, {24, 6}}, 4), mat(feathers, ramp_mid - 1)}},
                      {{"root", {2, 0}}}, 1.5);
}

}  // namespace

Scene scene_baba1(const SceneSlot& slot)
{
    enum { skin, hair, dress, trim, stockings, shoes, grass, bark, leaves, sun, wood, bird, beak, blush, bag };
    const ScenePalette pal = make_palette({grandma_colours.skin, grandma_colours.hair, grandma_colours.dress,
                                           grandma_colours.scarf, grandma_colours.stockings, grandma_colours.shoes,
                                           {100, 180, 70}, {130, 85, 50}, {55, 150, 75}, {255, 208, 60},
                                           {190, 120, 60}, {115, 125, 165}, {250, 150, 40}, grandma_colours.blush,
                                           {205, 60, 60}},
                                          {28, 20, 48}, {140, 204, 250});
    SceneBuilder sb(slot, pal);
    sb.staging().setting = Setting::day;

    sb.picture("sun", draw_sun(sun, 40, 12));
    const Picture tree = draw_tree(bark, leaves, bag), bench = draw_bench(wood, bark);
    Layers tufts;
    for (int k = 0; k < 9; ++k) {
        const double x = -120 + 30.0 * k;
        tufts.push_back({polygon({{x - 10, 0}, {x - 4, -22 - 6.0 * (k % 3)}, {x, -4}, {x + 6, -26 + 4.0 * (k % 2)}, {x + 10, 0}}, 1),
                         mat(grass, ramp_mid + (k % 3) - 1)});
    }
    const Picture grass_tufts = picture_of(tufts, {{"ground", {0, 0}}});
    sb.picture("bird", draw_bird_body(bird, beak));
    sb.picture("wing", draw_wing(bird));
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
    for (int k = 0; k < 14; ++k)
        land.push_back({circle({-20 + 64.0 * k, 470 - 14.0 * (k % 3)}, 44 + 8.0 * (k % 2)), no_outline(mat(leaves, ramp_mid - 3 + k % 2))});
    land.push_back({rounded_box({400, 545}, {410, 62}, 0), no_outline(mat(grass, ramp_mid - 1))});
    land.push_back({rounded_box({400, 493}, {410, 12}, 0), no_outline(mat(grass, ramp_mid - 2))});
    land.push_back({polygon({{-10, 520}, {810, 508}, {810, 552}, {-10, 566}}, 6), no_outline(mat(wood, ramp_mid + 4))});
    land.push_back({polygon({{-10, 518}, {810, 506}, {810, 510}, {-10, 522}}, 0), no_outline(mat(wood, ramp_mid + 2))});
    for (int k = 0; k < 30; ++k) {
        const double x = (k * 211) % 800, y = 572 + (k * 37) % 24;
        land.push_back({ellipse({x, y}, 6, 2.5), no_outline(mat(grass, ramp_mid + 1 + k % 2))});
    }
    paint_layers(park, land);
    stamp(park, tree, {120, 528}, "root");
    stamp(park, bench, {560, 530}, "feet");
    stamp(park, grass_tufts, {300, 578}, "ground");
    const std::vector<int> lawn = add_scenery(sb, "park", cut_scenery(park));
    const int sun_slot = sb.object("sun");

    PersonLook granny = grandma_look({skin, hair, dress, trim, stockings, shoes, blush}, 1.25);
    granny.look = 0.7;
    Person g = add_person(sb, "", granny);
    const int cane_slot = sb.object("cane");
    const int bag_slot = sb.object("handbag");
    hold(sb, g, cane_slot, "grip", g.fa, "hand");
    hold(sb, g, bag_slot, "strap", g.fb, "hand");

    struct Bird { int body, wing, fig; };
    std::vector<Bird> birds;
    for (int k = 0; k < 3; ++k) {
        Bird b{sb.object("bird"), sb.object("wing"), -1};
        b.fig = sb.figure("bird" + std::to_string(k), b.body, "feet");
        sb.joint(b.fig, b.wing, "root", b.body, "shoulder");
        birds.push_back(b);
    }

    // Her walk: each foot is set down and stays put while the hips pass over it, one stride of
    // `stride` pixels at a time, and the other swings past it to the next footfall. The strides
    // fit the walk exactly, so she sets off and stops with her feet together.
    auto walked = [](double when) { return curve({{0, -120}, {5, 120}, {10.5, 330}}, when); };
    const double walk_from = walked(0), walk_length = walked(10.5) - walk_from;
    const double stride = walk_length / std::round(walk_length / 56);
    const Picture &torso = sb.picture("torso"), &leg = sb.picture("leg");
    const Vec2 leg_v = leg.point("foot") - leg.point("hip");
    const double ground = 450 + torso.point("hip_a").y - torso.point("hips").y + length(leg_v);
    // The footfall a stride count stands on, and how far the other foot has swung (0 to 1).
    auto step_of = [&](double when, int* n, double* u) {
        const double d = (walked(when) - walk_from) / stride;
        *n = static_cast<int>(std::floor(d + 0.5));
        *u = d - *n + 0.5;
    };
    // A foot stands from a moment after it is set down (the spline between keys eases it onto
    // the ground) to a moment before it lifts.
    const double settle = 0.1;
    for (int foot = 0; foot < 2; ++foot) {
        Stance st{foot ? g.lb : g.la, leg.point("foot"), {}};
        int last = -1;
        double from = 0;
        for (double when = 0; when <= 10.5 + 1e-9; when += 0.01) {
            int n;
            double u;
            step_of(when, &n, &u);
            const int standing = n % 2 == foot ? n : -1;
            if (standing != last) {
                if (last >= 0) st.spans.push_back({from + settle, when - settle});
                from = when;
                last = standing;
            }
        }
        if (last >= 0) st.spans.push_back({from + settle, 10.5});
        sb.staging().stances.push_back(st);
    }

    // Wings beat once every four keys of the last row, as fast as the spline can follow.
    const double flap_period = 4 * (sb.time_of_frame(sb.frame_count() - 1) - sb.time_of_frame(sb.frame_count() - 2));

    return sb.build([&](Frame& f) {
        const double t = f.t;
        place_scenery(f, lawn);
        f.place(sun_slot, {690, 90}, 256 * t / 22.0);

        // 0-10 s: a slow walk in from the left, one step every two seconds, the cane going
        // ahead. 10-14 s: she stops and scatters crumbs from the bag. 20-22 s: the birds take
        // off and she waves the cane after them.
        const double walk = 1 - smooth(t, 8.5, 10.5);
        const double x = walked(t);
        int n;
        double u;
        step_of(t, &n, &u);
        const double swing = std::sin(pi * (n + u - 0.5)) * walk;
        const double throw_crumbs = smooth(t, 10.5, 12.5) - smooth(t, 13, 15.5);
        const double wave_cane = smooth(t, 20, 20.8);
        PersonPose pose;
        pose.lean = 6 * walk + 3 * f.wave(4.4) * (1 - walk);
        pose.head = 4 * f.wave(4.6) + 10 * throw_crumbs;
        pose.ua = -20 - 8 * swing + wave_cane * (100 + 16 * wave(t - 20, 2 * beat));
        pose.fa = 14 + wave_cane * (10 + 30 * hop(t - 20, 2 * beat));
        pose.ub = 8 + 8 * swing - 75 * throw_crumbs;
        pose.fb = -20 * throw_crumbs;
        const double arm_a = pose.lean + pose.ua + pose.fa;
        const double arm_b = pose.lean + pose.ub + pose.fb;
        // Waved, the cane points up and out, away from her face.
        pose.extra = {-arm_a + 4 * swing + 100 * wave_cane, -arm_b + 6 * f.wave(3.5)};
        // The standing leg reaches from its hip to its footfall, which sets the height of the
        // hips; the swinging leg points at the ground ahead, its foot lifted half way.
        const bool a_stands = n % 2 == 0;
        const Vec2 off_a = rig_rotate(torso.point("hip_a") - torso.point("hips"), pose.lean);
        const Vec2 off_b = rig_rotate(torso.point("hip_b") - torso.point("hips"), pose.lean);
        const Vec2 off_stand = a_stands ? off_a : off_b, off_swing = a_stands ? off_b : off_a;
        const double fall = walk_from + n * stride;
        const Vec2 stand_foot{fall + off_stand.x, ground};
        const double reach_x = std::clamp(stand_foot.x - (x + off_stand.x), -0.9 * length(leg_v), 0.9 * length(leg_v));
        const Vec2 stand_leg{reach_x, std::sqrt(dot(leg_v, leg_v) - reach_x * reach_x)};
        auto heading = [](Vec2 v) { return std::atan2(-v.x, v.y) * 128 / pi; };
        const Vec2 hips{x, ground - stand_leg.y - off_stand.y - 18 * hop(t - 20, 4 * beat) * wave_cane};
        const Vec2 swing_to{lerp(fall - stride, fall + stride, smooth(u, 0, 1)) + off_swing.x, ground - 12 * std::sin(pi * u) * walk};
        const double stand_turn = heading(stand_leg) - heading(leg_v);
        const double swing_turn = heading(swing_to - (hips + off_swing)) - heading(leg_v);
        pose.la = a_stands ? stand_turn : swing_turn;
        pose.lb = a_stands ? swing_turn : stand_turn;
        pose_person(f, g, hips, pose);

        for (std::size_t k = 0; k < birds.size(); ++k) {
            const Bird& b = birds[k];
            const double land = 13.0 + 1.2 * k;
            const Vec2 ground{470.0 + 62 * k, 556.0 - 6 * (k % 2)};
            // Until they come down the birds wheel over the park, in view from the first moment.
            const Vec2 sky{240.0 + 190 * k + 50 * std::sin(0.7 * t + 2.0 * k), 110.0 + 30 * k + 24 * std::cos(0.9 * t + 1.5 * k)};
            const Vec2 away{880.0 - 300 * (k == 1), -80.0 - 30 * k};
            const double arrive = smooth(t, land - 4.5, land);
            const double leave = smooth(t, 20.1 + 0.25 * k, 21.7 + 0.1 * k);
            Vec2 at = lerp(sky, ground, arrive);
            at.y -= 50 * std::sin(pi * arrive);
            at = lerp(at, away, leave);
            const double peck = (1 - leave) * arrive * 22 * f.hop(3.6, 0.3 * k);
            const double flying = std::max(1 - arrive, leave);
            const double flap = flying * (leave > 0 ? 40 * f.wave(flap_period) : 22 * f.wave(4.0));
            const double tilt = -peck + leave * 40 + (1 - arrive) * 10;
            f.pose(b.fig, at, {tilt, -30 * flying + flap});
        }
    });
}
