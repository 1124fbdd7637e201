// nugeta.cpp -- a jar of nut spread, bread, a happy kid and falling hazelnuts.
#include <cmath>
#include <vector>

#include "painting/font.h"
#include "painting/scenery.h"
#include "rigging/motion.h"
#include "rigging/parts.h"
#include "scenes/shared.h"

namespace {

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
    constexpr double counter_end = 580;
    Canvas kitchen = scenery_canvas();
    Layers fitted{{rounded_box({400, (floor_top + 604) / 2.0}, {410, (604 - floor_top) / 2.0}, 0), no_outline(mat(nut, ramp_mid - 2))}};
    for (int k = 0; k < 4; ++k) fitted.push_back({rounded_box({400, floor_top + 8 + 16.0 * k}, {410, 0.8}, 0), flat(ramp_index(nut, 3))});
    fitted.push_back({rounded_box({counter_end / 2, 445}, {counter_end / 2 + 10, 45}, 0), no_outline(mat(glass, ramp_mid + 2))});
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 20; ++i)
            fitted.push_back({rounded_box({15 + 30.0 * i, 415 + 30.0 * j}, {13.5, 13.5}, 2), no_outline(mat(glass, ramp_mid + 3 + (i + j) % 2))});
    fitted.push_back({rounded_box({counter_end / 2, worktop + 6.0}, {counter_end / 2 + 4, 7}, 3), mat(crust, ramp_mid + 2)});
    fitted.push_back({rounded_box({counter_end / 2 - 4, (worktop + 605) / 2.0 + 6}, {counter_end / 2 - 4, (600 - worktop) / 2.0}, 2), mat(crust, ramp_mid - 1)});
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
                                   {{"tip", {0, 88}}, {"handle", {0, -50}}, {"grip", {0, -38}}}));
    sb.picture("bread", draw_bread(crust, cream, choc, false));
    sb.picture("breadnut", draw_bread(crust, cream, choc, true));
    sb.picture("plate", picture_of({{ellipse({0, 0}, 90, 18), mat(glass, ramp_mid + 3)},
                                    {ellipse({0, -2}, 64, 10), no_outline(mat(glass, ramp_mid + 1))}},
                                   {{"top", {0, -6}}}));
    Layers hazel{{circle({0, 4}, 15), mat(nut)}, {polygon({{-14, -2}, {0, -22}, {14, -2}}, 3), mat(nut, ramp_mid - 2)},
                 {capsule({0, -20}, {2, -26}, 2), mat(choc)}};
    sb.picture("hazelnut", picture_of(hazel, {{"middle", {0, 4}}}, 1.5));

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
    // The knife he holds goes behind his body and head, so that working it never hides his face.
    int knife_slot = 0;
    Layering layering;
    layering.between = [&] { knife_slot = sb.object("knife"); };
    Person p = add_person(sb, "kid", kid, layering);
    hold(sb, p, knife_slot, "grip", p.fa, "hand");
    const Picture &torso = sb.picture("kidtorso"), &uarm = sb.picture("kiduarm"), &farm = sb.picture("kidfarm");
    const Vec2 uarm_v = uarm.point("elbow") - uarm.point("shoulder"), farm_v = farm.point("hand") - farm.point("elbow");
    const Vec2 blade = sb.picture("knife").point("tip") - sb.picture("knife").point("grip");
    // The kid walks over to the jar (2.2-3.4 s), dips the knife in by its side,, back to the plate (5-6.2 s) and stays there.
    auto kid_x = [](double when) { return curve({{0, 650}, {2.2, 650}, {3.4, 440}, {5.0, 440}, {6.2, 600}}, when); };
    std::vector<int> nuts;
    for (int k = 0; k < 4; ++k) nuts.push_back(sb.object("hazelnut"));
    sb.staging().surfaces.push_back({"counter", {0, worktop}, {counter_end, worktop}, nuts, {}});
    // Where a landed nut's middle rests: its shell's radius and outline above the worktop.
    const double nut_rest = worktop - 15 * 1.5 - 2;

    return sb.build([&](Frame& f) {
        const double t = f.t;
        const double joy = smooth(t, 10, 10.3);   // the last two seconds

        place_scenery(f, kitchen_tiles);
        const Vec2 jar_foot{250, worktop};
        f.place(jar, jar_foot, -4 * std::exp(-std::pow((t - 1) / 0.7, 2)), "foot");
        // The lid pops at 1 s, turns over twice in the air and lands on the left.
        const double pop = smooth(t, 1, 4);
        const Vec2 lid_at = lerp(jar_foot + Vec2{0, -172}, Vec2{84, worktop - 16}, pop) + Vec2{0, -200 * std::sin(pi * pop)};
        f.place(lid_slot, lid_at, -512 * pop);

        const Vec2 plate_top{470, worktop - 30};
        f.place(plate, plate_top + Vec2{0, 6}, 0, "top");
        // The kid carries the knife in his hand: he dips it into the jar (3.4-5 s), carries the
        // spread to the bread, spreads it to and fro (6.3-8.6 s; it shows from 7.5 s), then
        // takes the bread in his other hand at 9 s and from 10 s jumps for joy with both.
        const Vec2 in_jar{262, 372}, on_bread{470, 372};
        Vec2 tip = lerp(in_jar, on_bread, smooth(t, 5.0, 6.2));
        const double spreading = smooth(t, 6.3, 6.8) * (1 - smooth(t, 7.8, 8.6));
        tip.x += 36 * spreading * wave(t - 6.5, 2.0);
        const double working = smooth(t, 2.8, 3.6) * (1 - smooth(t, 8.6, 9.2));
        // The blade points left and a little down while it works.
        const double knife_turn = 56 + 8 * spreading * wave(t - 6.5, 2.0);
        const double take = smooth(t, 9.0, 10.0);
        PersonPose pose;
        pose.lean = -4 * f.wave(3.8) + joy * 8 * wave(t - 10, 4 * beat);
        pose.head = 6 * f.wave(4.3) - 10 * take;
        pose.ua = 20 + 10 * f.wave(3.8) + joy * (70 + 20 * hop(t - 10, 2 * beat, 0.5));
        pose.fa = 20 + joy * 20;
        pose.ub = -20 - 30 * take - joy * (30 + 20 * hop(t - 10, 2 * beat));
        pose.fb = -20 - 40 * take;
        // Walking, his legs swing with the ground he covers.
        const double x = kid_x(t), pace = (kid_x(t + 0.05) - kid_x(t - 0.05)) / 0.1;
        const double stride = std::clamp(std::fabs(pace) / 150, 0.0, 1.0) * std::sin(x / 14);
        pose.la = 6 + 14 * stride + joy * 16 * hop(t - 10, 2 * beat);
        pose.lb = -6 - 14 * stride - joy * 16 * hop(t - 10, 2 * beat);
        const Vec2 hips{x, 468 - 6 * f.hop(4 * beat) * (1 - std::fabs(stride)) - joy * 50 * hop(t - 10, 2 * beat)};
        // While the knife works, his arm brings its tip where the work is.
        const Vec2 shoulder = hips + rig_rotate(torso.point("shoulder_a") - torso.point("hips"), pose.lean);
        const RigLimbTurns arm = rig_reach(shoulder, tip - rig_rotate(blade, knife_turn), uarm_v, farm_v, -1);
        // (Turns taken the short way round, so the blend never spins the arm.)
        auto near = [](double turn, double to) { return to + turn - 256 * std::round((turn - to) / 256); };
        pose.ua = lerp(pose.ua, near(arm.upper - pose.lean, pose.ua), working);
        pose.fa = lerp(pose.fa, near(arm.lower, pose.fa), working);
        // Otherwise he holds it up, blade to the sky.
        pose.extra = {lerp(110.0, knife_turn, working) - (pose.lean + pose.ua + pose.fa)};
        pose_person(f, p, hips, pose);

        const Vec2 hand = f.where(p.fb, "hand");
        const Vec2 bread_at = lerp(plate_top, hand + Vec2{36, 36}, take);
        const double bread_turn = take * 30 + joy * 20 * wave(t - 10, 2 * beat);
        f.place(bread_plain, bread_at, bread_turn, "bottom");
        f.place(bread_spread, bread_at, bread_turn, "bottom");
        const bool spread = t >= 7.5;
        f.hide(bread_plain, spread);
        f.hide(bread_spread, !spread);

        // Hazelnuts rain down in the last seconds, tumbling, and settle on the worktop stalk up,
        // after two turns.
        for (std::size_t k = 0; k < nuts.size(); ++k) {
            const double start = 9.6 + 0.4 * k;
            const double u = clamp01((t - start) / 1.2), settle = 1 - (1 - u) * (1 - u);
            f.place(nuts[k], {90 + 130.0 * k + 30 * wave(t, 1.5, 0.25 * k) * (1 - settle), lerp(-40, nut_rest, settle)},
                    (k % 2 ? 512 : -512) * settle, "middle");
            f.hide(nuts[k], t < start);
        }
    });
}
