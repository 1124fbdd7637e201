// baba4.cpp -- a grandma cycles through the countryside.
#include <cmath>
#include <vector>

#include "painting/scenery.h"
#include "rigging/motion.h"
#include "rigging/parts.h"
#include "scenes/shared.h"

namespace {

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
    L.push_back({stroke({rear, crank, seat, rear}, 4.5), tube});
    L.push_back({stroke({crank, head, front}, 4.5), tube});
    L.push_back({stroke({seat + Vec2{-4, 0}, seat + Vec2{6, -2}}, 4), tube});
    L.push_back({capsule(seat, seat + Vec2{-2, -8}, 3), mat(tyre)});
    L.push_back({rounded_box(seat + Vec2{-4, -11}, {16, 5}, 4), mat(tyre)});
    L.push_back({stroke({head, head + Vec2{-4, -16}, head + Vec2{-22, -20}}, 3.5), mat(tyre, ramp_mid + 3)});
    L.push_back({circle(crank, 9), mat(tyre, ramp_mid + 3)});
    // The basket of flowers on the handlebars.
    const Vec2 b = head + Vec2{26, -8};
    for (int k = 0; k < 5; ++k) {
        const Vec2 p = b + Vec2{-14.0 + 7 * k, -16.0 - 6 * (k % 2)};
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
    Layers L{{capsule({0, -reach}, {0, reach}, 3.5), mat(metal, ramp_mid - 1)}};
    for (int side = -1; side <= 1; side += 2) L.push_back({rounded_box({0, side * reach}, {8, 3.5}, 1.5), mat(pedal, ramp_mid - 2)});
    L.push_back({circle({0, 0}, 5), mat(metal, ramp_mid + 2)});
    return picture_of(L, {{"axle", {0, 0}}, {"pedal_a", {0, -reach}}, {"pedal_b", {0, reach}}});
}

Picture draw_spoked_wheel(int tyre, int spoke, double k)
{
    Layers L{{subtract(circle({0, 0}, 40), circle({0, 0}, 32)), mat(tyre, ramp_mid - 2)}};
    for (int s = 0; s < 8; ++s) L.push_back({capsule({0, 0}, rig_rotate({0, -33}, s * 32.0), 1.2), flat(ramp_index(spoke, ramp_mid + 2))});
    L.push_back({circle({0, 0}, 5), mat(spoke)});
    return picture_of(L, {}, k);
}

}  // namespace

Scene scene_baba4(const SceneSlot& slot)
{
    enum { skin, hair, dress, scarf, stockings, shoes, bike, tyre, spoke, field, hill, cloud, wing, flower, blush };
    const ScenePalette pal = make_palette({grandma_colours.skin, grandma_colours.hair, grandma_colours.dress,
                                           grandma_colours.scarf, grandma_colours.stockings, grandma_colours.shoes,
                                           {212, 40, 56}, {50, 50, 58}, {206, 212, 222}, {240, 212, 82},
                                           {112, 192, 92}, {236, 242, 255}, {120, 90, 230}, {252, 112, 172},
                                           grandma_colours.blush},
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
        const double x = (k * 137) % 800, y = 470 + (k * 53) % 100;
        land.push_back({circle({x, y}, 2.5 + (k % 3)), no_outline(mat(k % 3 ? flower : field, ramp_mid + (k % 4)))});
    }
    land.push_back({rounded_box({400, (lane_top + 604) / 2.0}, {410, (604 - lane_top) / 2.0}, 0), no_outline(mat(field, ramp_mid - 3))});
    land.push_back({rounded_box({400, lane_top + 1.0}, {410, 2}, 0), flat(ramp_index(field, ramp_mid - 5))});
    for (int k = 0; k < 16; ++k) land.push_back({ellipse({25 + 50.0 * k, 590}, 9, 2), flat(ramp_index(field, ramp_mid - 5))});
    paint_layers(set, land);

    sb.picture("cloud", draw_cloud(cloud, 1.0));
    sb.picture("cloud2", draw_cloud(cloud, 0.7));
    sb.picture("tree", draw_tree(shoes, hill, flower));
    Picture bike_pic = draw_bike(bike, tyre, flower, hill);
    bike_pic.points["seat"] = bike_pic.point("saddle") + Vec2{0, -6};   // where the rider's hips sit
    sb.picture("bike", bike_pic);
    sb.picture("wheel", draw_spoked_wheel(tyre, spoke, 1.0));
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
    PersonLook granny = grandma_look({skin, hair, dress, scarf, stockings, shoes, blush}, 1.2);
    granny.look = 0.9;
    granny.knees = true;
    granny.side_on = true;
    // Far arm and leg behind the bike, near leg and arm in front of it.
    // One figure, the bicycle and its rider: the frame is the root, the wheels and the cranks turn
    // on it, and the grandma sits on its seat, so the frame's keys carry all of it.
    int rear = 0, front = 0, frame_slot = 0, cranks = 0;
    Mount seat;
    Layering layering;
    layering.arm_a_behind = true;
    layering.leg_b_over_torso = true;
    layering.mount = &seat;
    layering.between = [&] {
        rear = sb.object("wheel");
        front = sb.object("wheel");
        frame_slot = sb.object("bike");
        cranks = sb.object("cranks");
        seat = {sb.figure("rider", frame_slot, "rear"), frame_slot, "seat"};
        sb.joint(seat.figure, rear, "", frame_slot, "rear");
        sb.joint(seat.figure, front, "", frame_slot, "front");
        sb.joint(seat.figure, cranks, "axle", frame_slot, "crank");
    };
    Person g = add_person(sb, "", granny, layering);
    hold(sb, g, scarf_slot, "knot", g.torso, "neck");
    const int butterfly = sb.object("butterfly");
    const Picture& cranks_pic = sb.picture("cranks");
    sb.staging().contacts = {{g.sa, sb.picture("shin").point("foot"), cranks, cranks_pic.point("pedal_a")},
                             {g.sb, sb.picture("shin").point("foot"), cranks, cranks_pic.point("pedal_b")},
                             {g.fa, sb.picture("farm").point("hand"), frame_slot, sb.picture("bike").point("bars")}};
    const Picture &thigh = sb.picture("thigh"), &shin = sb.picture("shin");
    const Vec2 thigh_v = thigh.point("knee") - thigh.point("hip"), shin_v = shin.point("foot") - shin.point("knee");
    const Picture &uarm = sb.picture("uarm"), &farm = sb.picture("farm"), &torso = sb.picture("torso");
    const Vec2 uarm_v = uarm.point("elbow") - uarm.point("shoulder"), farm_v = farm.point("hand") - farm.point("elbow");

    return sb.build([&](Frame& f) {
        const double t = f.t;
        const double dash = smooth(t, 13, 13.5);   // the last two seconds: a wheelie and away
        place_scenery(f, country);
        f.place(cloud_a, {560 - 8 * t, 90}, 0);
        f.place(cloud_b, {180 - 6 * t, 150}, 0);
        // A tree goes by every nine seconds; it is hidden while it jumps back to the right.
        auto pass = [](double when) { return when * 140 / 1300.0; };
        f.place(tree, {1000 - 1300 * cycle(pass(t)), 586}, 0, "root");
        f.hide(tree, f.jump_near([&](double when) { return static_cast<long>(std::floor(pass(when))); }));

        // The bike: bumping gently along the lane, then up on its back wheel and off to the right.
        const double x = 360 + 40 * f.wave(6.5) + dash * 700 * std::pow(clamp01((t - 13.3) / 1.7), 2);
        const double bump = 2 * f.hop(2 * beat);   // a bump a turn of the pedals
        const Vec2 rear_at{x - 70, lane_top + 14 - 40 - bump};
        const double wheelie = -28 * smooth(t, 13.1, 13.6);
        const double roll = 100 * t + dash * 900 * std::pow(clamp01((t - 13) / 2.0), 2);
        // One steady turn of the pedals every two beats, each pedal at the top on a beat; quicker
        // for the dash, a turn more over its last two seconds.
        const double pedal = 256 * (t / (2 * beat) + std::pow(std::max(0.0, t - 13), 2) / 4);
        // Where the frame puts the seat, the bars and the pedals, for the limbs that reach them.
        const RigPicture frame_size{bike_pic.img.w, bike_pic.img.h}, crank_size{cranks_pic.img.w, cranks_pic.img.h};
        const RigPlacement frame_at = rig_place(frame_size, rear_at, wheelie, bike_pic.point("rear"));
        const auto on_frame = [&](const char* point) { return rig_screen_point(frame_size, frame_at, bike_pic.point(point)); };
        const RigPlacement cranks_at = rig_place(crank_size, on_frame("crank"), pedal, cranks_pic.point("axle"));
        const Vec2 pedal_a = rig_screen_point(crank_size, cranks_at, cranks_pic.point("pedal_a"));
        const Vec2 pedal_b = rig_screen_point(crank_size, cranks_at, cranks_pic.point("pedal_b"));

        // She sits on the seat, leaning toward the bars; each foot stays on its pedal, the knees
        // forward, and both hands on the bars until the near one waves at the dash.
        const Vec2 hips = on_frame("seat");
        PersonPose pose;
        pose.lean = 14 + wheelie;
        pose.head = -6 * f.wave(8 * beat) - wheelie * 0.5;
        const RigLimbTurns leg_a = rig_reach(hips + rig_rotate(torso.point("hip_a") - torso.point("hips"), pose.lean), pedal_a,
                                      thigh_v, shin_v, -1);
        const RigLimbTurns leg_b = rig_reach(hips + rig_rotate(torso.point("hip_b") - torso.point("hips"), pose.lean), pedal_b,
                                      thigh_v, shin_v, -1);
        pose.la = leg_a.upper;
        pose.ka = leg_a.lower;
        pose.lb = leg_b.upper;
        pose.kb = leg_b.lower;
        const Vec2 bars = on_frame("bars");
        auto grip = [&](const char* shoulder, Vec2 hand) {
            const Vec2 at = hips + rig_rotate(torso.point(shoulder) - torso.point("hips"), pose.lean);
            return rig_reach(at, hand, uarm_v, farm_v, 1);
        };
        const RigLimbTurns arm_a = grip("shoulder_a", bars), arm_b = grip("shoulder_b", bars);
        pose.ua = arm_a.upper - pose.lean;
        pose.fa = arm_a.lower;
        pose.ub = (arm_b.upper - pose.lean) * (1 - dash) + dash * (-70 + 14 * wave(t - 13, 2 * beat));   // waving beside her head
        pose.fb = arm_b.lower * (1 - dash) + dash * -20;
        pose.extra = {10 * f.wave(3.1) + dash * 16 * f.wave(0.4) - 10 * dash - pose.lean};   // the scarf
        std::vector<double> angles = {wheelie, roll - wheelie, roll - wheelie, pedal - wheelie};
        const std::vector<double> rider = person_angles(g, pose, wheelie);
        angles.insert(angles.end(), rider.begin(), rider.end());
        f.pose(seat.figure, rear_at, angles);

        const Vec2 loop{560 + 150 * std::sin(2 * pi * t / 9.0), 260 + 70 * std::sin(4 * pi * t / 9.0)};
        f.place(butterfly, loop + Vec2{dash * 300, -dash * 200}, 30 * f.wave(4.5) + dash * 256 * (t - 13));
    });
}
