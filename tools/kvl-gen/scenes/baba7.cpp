// baba7.cpp -- a grandma skis down the slope and jumps.
#include <cmath>
#include <vector>

#include "painting/scenery.h"
#include "rigging/motion.h"
#include "rigging/parts.h"
#include "scenes/shared.h"

Scene scene_baba7(const SceneSlot& slot)
{
    enum { skin, hair, suit, trim, trousers, boots, ski, snow, fir, bark, moon, pole, blush, pompom, rock };
    const ScenePalette pal = make_palette({grandma_colours.skin, grandma_colours.hair, grandma_colours.dress,
                                           grandma_colours.scarf, {42, 52, 112}, {62, 62, 72}, {250, 202, 40},
                                           {226, 238, 255}, {38, 122, 82}, {112, 72, 52}, {250, 242, 182},
                                           {152, 156, 170}, grandma_colours.blush, {250, 120, 200}, {152, 142, 202}},
                                          {16, 20, 52}, {92, 80, 148});
    SceneBuilder sb(slot, pal);
    sb.staging().setting = Setting::dusk;

    Layers peaks{{polygon({{-160, 0}, {-40, -170}, {20, -100}, {80, -190}, {190, 0}}, 3), mat(rock)}};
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
    Layers snowfield{{rounded_box({400, (snow_top + 604) / 2.0}, {410, (604 - snow_top) / 2.0}, 0), no_outline(mat(snow, ramp_mid))},
                     {rounded_box({400, 470 + 40.0}, {410, 40}, 0), no_outline(mat(snow, ramp_mid - 1))}};
    for (int k = 0; k < 9; ++k)
        snowfield.push_back({ellipse({50 + 90.0 * k, snow_top + 2.0}, 70, 8), no_outline(mat(snow, ramp_mid + 1 + k % 2))});
    for (int k = 0; k < 24; ++k)
        snowfield.push_back({ellipse({(k * 173) % 800 + 0.0, snow_top + 18.0 + (k * 29) % 34}, 10, 1.5), no_outline(mat(snow, ramp_mid - 2))});
    paint_layers(slope, {snowfield[1]});
    stamp(slope, peaks_pic, {150, 470}, "foot");
    stamp(slope, peaks_pic, {530, 480}, "foot");
    snowfield.erase(snowfield.begin() + 1);
    paint_layers(slope, snowfield);
    const std::vector<int> snow_tiles = add_scenery(sb, "slope", cut_scenery(slope));

    sb.picture("moon", picture_of({{subtract(circle({0, 0}, 40), circle({18, -10}, 34)), mat(moon, ramp_mid + 2)}}));
    Layers firp{{rounded_box({0, 10}, {7, 14}, 2), mat(bark)}};
    for (int k = 0; k < 3; ++k) {
        const double y = -10.0 - 32 * k, w = 52.0 - 13 * k;
        firp.push_back({polygon({{-w, y}, {0, y - 48}, {w, y}}, 3), mat(fir, ramp_mid - k + 1)});
        firp.push_back({polygon({{-w + 6, y - 2}, {-w * 0.4, y - 10}, {0, y - 3}, {w * 0.4, y - 10}, {w - 6, y - 2}}, 2),
                        no_outline(mat(snow, ramp_mid + 3))});
    }
    sb.picture("fir", picture_of(firp, {{"root", {0, 24}}}));
    sb.picture("flake", draw_star(snow, 10, 6));
    sb.picture("skis", picture_of({{stroke({{-70, 0}, {60, 0}, {72, -8}}, 4), mat(ski)}}, {{"boot", {-4, -2}}, {"tail", {-70, -2}}, {"front", {60, -2}}}, 1.25));
    sb.picture("pole", picture_of({{capsule({0, 0}, {0, 90}, 2.2), mat(pole)}, {circle({0, 80}, 6), mat(pole, ramp_mid - 2)},
                                   {capsule({0, -4}, {0, 10}, 4), mat(trim)}},
                                  {{"grip", {0, 2}}, {"tip", {0, 92}}}));
    Layers kicker{{polygon({{-120, 0}, {60, -70}, {90, -70}, {90, 0}}, 6), mat(snow, ramp_mid + 1)}};
    kicker.push_back({polygon({{-60, -10}, {70, -60}, {74, -50}, {-40, -6}}, 0), no_outline(mat(snow, ramp_mid - 2))});
    sb.picture("kicker", picture_of(kicker, {{"lip", {86, -72}}, {"foot", {0, 0}}}));

    const int moon_slot = sb.object("moon");
    std::vector<int> firs = {sb.object("fir"), sb.object("fir"), sb.object("fir")};
    const int kick = sb.object("kicker");
    PersonLook granny = grandma_look({skin, hair, suit, trim, trousers, boots, blush}, 1.0);
    granny.trousers = true;
    granny.long_sleeves = true;
    granny.look = 0.9;
    Person g = add_person(sb, "", granny, true);
    const int skis = sb.object("skis");
    const int pole_a = sb.object("pole");
    const int pole_b = sb.object("pole");
    hold(sb, g, skis, "boot", g.la, "foot");
    hold(sb, g, pole_a, "grip", g.fa, "hand");
    hold(sb, g, pole_b, "grip", g.fb, "hand");
    std::vector<int> flakes = {sb.object("flake"), sb.object("flake")};
    // Boot b stands on the ski beside boot a; the pole tips trail in the snow she glides on, and
    // only in the air do they leave it.
    const Picture &torso = sb.picture("torso"), &leg = sb.picture("leg"), &pole_pic = sb.picture("pole");
    const Vec2 leg_v = leg.point("foot") - leg.point("hip");
    const double pole_length = length(pole_pic.point("tip") - pole_pic.point("grip"));
    sb.staging().rests.push_back({g.lb, leg.point("foot"), skis, sb.picture("skis").point("tail"), sb.picture("skis").point("front"),
                                  {{0, 10}, {11.7, 12}}});

    // Her pose and where her hips are at a moment, poles left for later.
    auto skier = [&](Frame& f, PersonPose& pose, Vec2& hips) {
        const double t = f.t;
        // She meets the ramp's lip at 10 s, takes off, turns a full somersault and lands at 11.6 s.
        const double air = clamp01((t - 10.0) / 1.6);
        const double jump_y = -300 * std::sin(pi * air) - 70 * smooth(t, 8.9, 10.0) * (1 - air);
        const double flip = 256 * smooth(t, 10.15, 11.45);
        const double tuck = std::sin(pi * smooth(t, 10.1, 11.5));
        const double crouch = 1 - tuck;
        pose.lean = 22 * crouch + 6 * f.wave(3.5) * crouch + flip;
        pose.head = -10 * crouch + 4 * f.wave(3.5, 0.25) * crouch;
        pose.ua = -40 - 10 * f.wave(3.5) + 60 * tuck;
        pose.fa = -20;
        pose.ub = -50 - 10 * f.wave(3.5, 0.5) - 40 * tuck;
        pose.fb = -20;
        pose.la = -24 * crouch + flip + 40 * tuck;
        // The skis stay level with the ground except in the air.
        pose.extra = {-pose.la + flip, 0, 0};
        hips = {300 + 30 * f.wave(5.5) * (1 - smooth(t, 7, 9)) + 120 * smooth(t, 10, 11.6), 478 + jump_y};
        // Leg b takes the turn, nearest leg a's, that sets its boot on the ski's line through boot a.
        const Vec2 hip_a = hips + rig_rotate(torso.point("hip_a") - torso.point("hips"), pose.lean);
        const Vec2 hip_b = hips + rig_rotate(torso.point("hip_b") - torso.point("hips"), pose.lean);
        const Vec2 foot_a = hip_a + rig_rotate(leg_v, pose.la), along = rig_rotate({1, 0}, flip);
        auto off = [&](double turn) {
            const Vec2 d = hip_b + rig_rotate(leg_v, turn) - foot_a;
            return std::fabs(along.x * d.y - along.y * d.x);
        };
        double best = pose.la;
        for (double step = 0; step <= 64; step += 0.125)
            for (double turn : {pose.la + step, pose.la - step})
                if (off(turn) < off(best) - 0.05) best = turn;
        // In the air the ski need not bear boot b, which keeps close to leg a.
        const double on_ski = 1 - smooth(t, 10.0, 10.2) + smooth(t, 11.5, 11.7);
        pose.lb = lerp(pose.la + 6, best, on_ski);
    };
    auto skier_posed = [&](Frame& f) {
        PersonPose pose;
        Vec2 hips;
        skier(f, pose, hips);
        pose_person(f, g, hips, pose);
    };
    // The snow she glides on: the underside of her ski as she sets off.
    const double glide_line = sb.where_at(skier_posed, 0, skis, "tail").y + 6;
    sb.staging().surfaces.push_back({"snow", {0, glide_line}, {frame_width, glide_line}, {},
                                     {{pole_a, pole_pic.point("tip"), {{0, 8.8}}}, {pole_b, pole_pic.point("tip"), {{0, 8.8}}}}});

    return sb.build([&](Frame& f) {
        const double t = f.t;
        place_scenery(f, snow_tiles);
        f.place(moon_slot, {660, 90}, -10 + 6 * f.wave(8));
        // Firs slide by, each hidden while it jumps back to the right.
        for (std::size_t k = 0; k < firs.size(); ++k) {
            auto pass = [k](double when) { return when * 170 / 1100.0 + k / 3.0; };
            f.place(firs[k], {950 - 1100 * cycle(pass(t)), 532 + 8.0 * (k % 2)}, 0, "root");
            f.hide(firs[k], f.jump_near([&](double when) { return static_cast<long>(std::floor(pass(when))); }));
        }
        // The ramp comes into view at 7 s.
        f.place(kick, {214 - 170 * (t - 10), 560}, 0, "foot");
        f.hide(kick, t < 5.2);

        PersonPose pose;
        Vec2 hips;
        skier(f, pose, hips);
        // Each pole hangs back from its hand as far as the snow lets it, its tip on the snow while
        // she glides; in the air it trails freely.
        const double air = smooth(t, 8.8, 9.2) * (1 - smooth(t, 11.6, 12.0));
        auto pole_turn = [&](int forearm, double free_turn) {
            const double reach = glide_line - 1 - sb.where_at(skier_posed, f.frame, forearm, "hand").y;
            const double lowest = reach >= pole_length ? 0 : std::acos(std::max(-1.0, reach / pole_length)) * 128 / pi;
            return std::max(lerp(lowest, free_turn, air), lowest);
        };
        const double arm_a = pose.lean + pose.ua + pose.fa, arm_b = pose.lean + pose.ub + pose.fb;
        pose.extra[1] = -arm_a + pole_turn(g.fa, 40);
        pose.extra[2] = -arm_b + pole_turn(g.fb, 30);
        pose_person(f, g, hips, pose);

        for (std::size_t k = 0; k < flakes.size(); ++k) {
            auto fall = [k](double when) { return when / 4.0 + k / 3.0; };
            const double c = cycle(fall(t));
            f.place(flakes[k], {120 + 250.0 * k + 40 * f.wave(3.8, 0.3 * k) - 60 * c, -20 + 620 * c}, 256 * t / 3.0);
            f.hide(flakes[k], f.jump_near([&](double when) { return static_cast<long>(std::floor(fall(when))); }));
        }
    });
}
