// buchty.cpp -- a baker juggles buns.
#include <cmath>
#include <vector>

#include "painting/scenery.h"
#include "rigging/motion.h"
#include "rigging/parts.h"
#include "scenes/shared.h"

namespace {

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
    static constexpr double start = 7, throw_every = beat, flight = 2 * beat, last_throw = 11;
    static constexpr int balls = 3;
    // Throw i leaves from hand i % 2 (0 the screen-left hand) at start + i * throw_every and
    // carries ball i % balls.
    static double throw_time(int i) { return start + i * throw_every; }
    static int throws() { return static_cast<int>((last_throw - start) / throw_every) + 1; }
};

Scene scene_buchty(const SceneSlot& slot)
{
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
    Layers wall{{rounded_box({400, (tiles_top + floor_top) / 2.0}, {410, (floor_top - tiles_top) / 2.0}, 0), no_outline(mat(glaze, ramp_mid + 1))}};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 27; ++i)
            wall.push_back({rounded_box({15 + 30.0 * i + 15 * (j % 2), tiles_top + 15 + 30.0 * j}, {13.5, 13.5}, 3),
                            no_outline(mat(glaze, ramp_mid + ((i + j) % 3 == 0 ? 3 : 2)))});
    wall.push_back({rounded_box({400, tiles_top + 2.0}, {410, 4}, 1), mat(glaze, ramp_mid - 2)});
    wall.push_back({rounded_box({400, (floor_top + 604) / 2.0}, {410, (604 - floor_top) / 2.0}, 0), no_outline(mat(terracotta, ramp_mid))});
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 20; ++i)
            if ((i + j) % 2)
                wall.push_back({rounded_box({20 + 40.0 * i, floor_top + 13 + 26.0 * j}, {20, 13}, 0), no_outline(mat(terracotta, ramp_mid - 2))});
    wall.push_back({rounded_box({400, floor_top + 2.0}, {410, 5}, 1), mat(wood, ramp_mid - 2)});
    paint_layers(room, wall);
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
    for (int k = 0; k < 4; ++k) {
        const double x = -70 + 46 * k;
        shelf.push_back({rounded_box({x, -4}, {15, 18}, 5), mat(k % 2 ? jam : dough, ramp_mid)});
        shelf.push_back({rounded_box({x, -22}, {16, 5}, 2), mat(k % 2 ? red : steel)});
        shelf.push_back({rounded_box({x, 0}, {10, 7}, 2), no_outline(mat(chef, ramp_mid + 3))});
    }
    // The clock hangs above the shelf, in the same picture.
    shelf.push_back({circle({5, -90}, 40), mat(steel, ramp_mid + 1)});
    shelf.push_back({circle({5, -90}, 33), mat(chef, ramp_mid + 2)});
    for (int k = 0; k < 12; ++k) {
        const Vec2 d = rig_rotate({0, -27}, k * 256.0 / 12) + Vec2{5, -90};
        shelf.push_back({circle(d, k % 3 ? 1.6 : 3.0), flat(ink)});
    }
    sb.picture("shelf", picture_of(shelf, {{"clock", {5, -90}}}));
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
    // The buns' basket stands behind the counter's front, its rim and the buns in it showing
    // over the worktop, within reach of both hands.
    std::vector<int> buns;
    for (int k = 0; k < 5; ++k) buns.push_back(sb.object("bun"));
    const int basket_slot = sb.object("basket");
    const int counter_slot = add_scenery(sb, "counter", cut_scenery(counter, {230, 570}))[0];
    const Picture &torso = sb.picture("torso"), &uarm = sb.picture("uarm"), &farm = sb.picture("farm");
    const Vec2 uarm_v = uarm.point("elbow") - uarm.point("shoulder"), farm_v = farm.point("hand") - farm.point("elbow");
    constexpr double counter_top = 455;
    const Vec2 basket_at{472, counter_top - 4};
    const Vec2 on_fist{0, -18};
    // The two buns the left hand takes lie nearest it, the right hand's next, the spare two last.
    auto rest_of = [&](int k) {
        static constexpr int place[5] = {0, 2, 1, 3, 4};
        return basket_at + Vec2{-34 + 17.0 * place[k], -8.0 - 4 * (k % 2)};
    };
    // Where a bun sits on the hand that holds it: a second bun in the same hand, waiting for its
    // turn, sits a little outward.
    auto seat = [&](int k, int hand, double when) {
        const bool second = (k == 2 && when < Cascade::throw_time(2)) || (k == 0 && when > Cascade::throw_time(Cascade::throws()));
        return on_fist + Vec2{second ? (hand ? 18.0 : -18.0) : 0.0, second ? 6.0 : 0.0};
    };
    // From 2 s he takes the three buns he will juggle from the basket, one hand at a time: the
    // hand reaches in, closes on bun k at take_time(k) (a key, so the hand is there exactly) and
    // lifts it out.
    auto take_time = [&](int k) { return sb.time_of_frame(6 + 5 * k); };
    constexpr double take_reach = 0.45;

    return sb.build([&](Frame& f) {
        const double t = f.t;
        place_scenery(f, walls);
        f.place(window, {170, 190}, 0);
        f.place(shelf_slot, {640, 150}, 0);
        f.place(clock_hand, f.where(shelf_slot, "clock"), 8 + 256 * t / 7.0, "axle");

        // 0-1.6 s: the baker rises from behind the counter; 2-6 s: three buns hop out of the
        // basket into his hands and he shows them off; 7-12 s: he juggles them; then he tosses
        // them back into the basket one by one and throws up his arms.
        // His cap already shows over the counter at the first moment.
        const double rise = smooth(t, 0, 1.6);
        const Vec2 hips{400, lerp(640, 470, rise)};
        const double show = smooth(t, 4.2, 5.0) - smooth(t, 5.0, 6.5);
        const double juggle = smooth(t, 5.3, 7) - smooth(t, 12.9, 13.5);
        const double cheer = smooth(t, 13.2, 13.8);
        PersonPose pose;
        pose.lean = 4 * f.wave(4) * (1 - juggle) + 2 * f.wave(4 * beat) * juggle;
        // Reaching into the basket, he leans over it.
        for (int k = 0; k < Cascade::balls; ++k)
            pose.lean += 22 * (smooth(t, take_time(k) - take_reach, take_time(k)) - smooth(t, take_time(k), take_time(k) + take_reach));
        pose.head = -6 * f.wave(5) + 6 * juggle * f.wave(2 * beat, 0.25);
        pose.ua = 24 + 60 * show + 80 * cheer;
        pose.fa = 40 - 10 * show - 40 * cheer;
        pose.ub = -24 - 60 * show - 80 * cheer;
        pose.fb = -40 + 10 * show + 40 * cheer;
        pose.la = -4;
        pose.lb = 4;

        // Each hand's inner point, where it throws, and outer point, where it catches; in one
        // second it throws, moves out, catches and scoops the bun back in.
        auto hand_at = [&](int side, double when) {
            const double sign = side ? 1 : -1;
            const Vec2 inner{400 + sign * 80, 428}, outer{400 + sign * 122, 420};
            // Before the first throw both hands wait where the cascade begins.
            const double phase = std::max(when, Cascade::start) - Cascade::start - side * Cascade::throw_every;
            const double u = phase - std::floor(phase);
            if (u < 0.5) return lerp(inner, outer, smooth(u, 0, 0.5)) + Vec2{0, -10 * std::sin(2 * pi * u)};
            return lerp(outer, inner, smooth(u, 0.5, 1)) + Vec2{0, 24 * std::sin(2 * pi * (u - 0.5))};
        };
        for (int side = 0; side < 2; ++side) {
            const char* shoulder = side ? "shoulder_b" : "shoulder_a";
            const Vec2 from = hips + rig_rotate(torso.point(shoulder) - torso.point("hips"), pose.lean);
            const RigLimbTurns arm = rig_reach(from, hand_at(side, t), uarm_v, farm_v, side ? -1 : 1);
            double& upper = side ? pose.ub : pose.ua;
            double& lower = side ? pose.fb : pose.fa;
            upper = lerp(upper, arm.upper - pose.lean, juggle);
            lower = lerp(lower, arm.lower, juggle);
            for (int k = side; k < Cascade::balls; k += 2) {
                const double into = smooth(t, take_time(k) - take_reach, take_time(k)) - smooth(t, take_time(k), take_time(k) + take_reach);
                if (into <= 0) continue;
                const RigLimbTurns in = rig_reach(from, rest_of(k) - seat(k, side, t), uarm_v, farm_v, side ? -1 : 1);
                upper = lerp(upper, in.upper - pose.lean, into);
                lower = lerp(lower, in.lower, into);
            }
        }
        pose_person(f, p, hips, pose);
        place_scenery(f, {counter_slot});
        f.place(basket_slot, basket_at, 0, "rim");

        // Where each bun is: resting in the basket, hopping to a hand, held (a second bun in the
        // same hand sits beside the first), flying from hand to hand, or tossed back.
        const Vec2 hands[2] = {f.where(p.fa, "hand"), f.where(p.fb, "hand")};
        for (int k = 0; k < 5; ++k) {
            const Vec2 rest = rest_of(k);
            if (k >= Cascade::balls) {
                f.place(buns[k], rest, 0);
                continue;
            }
            // The hand holding the bun, -1 while it is in the air.
            auto holder = [&](double when) {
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
                at = hands[hand] + seat(k, hand, t);
            } else {
                int i = k;
                while (Cascade::throw_time(i + Cascade::balls) <= t) i += Cascade::balls;
                const double thrown = Cascade::throw_time(i), u = (t - thrown) / Cascade::flight;
                const int from = i % 2;
                const Vec2 a = hand_at(from, thrown) + on_fist, b = hand_at(1 - from, thrown + Cascade::flight) + on_fist;
                at = lerp(a, b, u) + Vec2{0, -200 * 4 * u * (1 - u)};
            }
            const bool taken = t >= take_time(k);
            if (!taken) at = rest;
            const double toss = smooth(t, 12.2 + 0.35 * k, 13.2 + 0.35 * k);
            // A low toss, under his chin rather than across his face.
            at = lerp(at, rest, toss) + Vec2{0, -40 * std::sin(pi * toss)};
            f.place(buns[k], at, spin + 256 * toss);
        }
    });
}
