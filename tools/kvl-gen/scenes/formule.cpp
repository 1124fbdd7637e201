// formule.cpp -- two racing cars and the chequered flag.
#include <cmath>
#include <string>
#include <vector>

#include "painting/font.h"
#include "painting/scenery.h"
#include "rigging/motion.h"
#include "rigging/parts.h"
#include "scenes/shared.h"

namespace {

Picture draw_car(int paint, int visor, int helmet, int number_ramp)
{
    Layers L;
    Material body = mat(paint);
    body.light = 3.0;
    body.gloss = 2;
    L.push_back({polygon({{-112, -48}, {-84, -48}, {-84, -20}, {-112, -20}}, 2), mat(paint, ramp_mid - 2)});
    L.push_back({circle({-10, -14}, 17), mat(helmet)});
    L.push_back({rounded_box({-4, -16}, {10, 5}, 3), flat(ramp_index(visor, ramp_mid + 1), ink)});
    L.push_back({polygon({{-100, 8}, {-96, -22}, {-30, -24}, {-20, -6}, {30, -6}, {110, 4}, {116, 14}, {-100, 16}}, 4), body});
    L.push_back({polygon({{92, 12}, {124, 10}, {126, 20}, {92, 20}}, 2), mat(paint, ramp_mid - 2)});
    L.push_back({circle({-56, -2}, 12), flat(white, ink)});
    L.push_back({text_shape(std::string(1, static_cast<char>('0' + number_ramp)), {-58.5, -8.5}, 1.6, 1.0),
                 flat(ink)});
    L.push_back({rounded_box({20, 6}, {40, 2}, 1), no_outline(mat(paint, ramp_mid + 4))});
    return picture_of(L, {{"rear", {-64, 14}}, {"front", {70, 14}}, {"mid", {0, 14}}, {"ground", {0, 38}}}, 1.3);
}

Picture draw_wheel(int tyre, int rim)
{
    Layers L{{circle({0, 0}, 24), mat(tyre, ramp_mid - 2)}, {circle({0, 0}, 14), mat(rim)}};
    for (int k = 0; k < 5; ++k) {
        const Vec2 d = rig_rotate({0, -9}, k * 256.0 / 5);
        L.push_back({capsule({0, 0}, d, 2.2), flat(ramp_index(rim, ramp_mid - 3))});
    }
    L.push_back({circle({0, 0}, 4), flat(ramp_index(rim, ramp_mid + 3), ink)});
    return picture_of(L, {}, 1.3);
}

}  // namespace

Scene scene_formule(const SceneSlot& slot)
{
    enum { asphalt, red, blue, tyre, rim, stripe, grass, flag, skin, yellow, glow, visor, jacket, trousers, hair };
    const ScenePalette pal = make_palette({{92, 92, 104}, {232, 30, 40}, {40, 92, 232}, {46, 46, 52},
                                           {200, 206, 216}, {252, 240, 120}, {50, 150, 60}, {246, 246, 246},
                                           {236, 186, 150}, {252, 200, 30}, {238, 128, 112}, {80, 202, 242},
                                           {252, 132, 30}, {52, 52, 82}, {90, 60, 40}},
                                          {12, 12, 22}, {34, 38, 88});
    SceneBuilder sb(slot, pal);
    sb.staging().setting = Setting::dusk;

    // Evening at the circuit: the last light behind the grandstand, floodlights on the far verge
    // where the marshal stands, the track with its start and finish line, and the near kerb.
    constexpr int verge_top = 300, track_top = 410, kerb_top = 575;
    constexpr double finish_x = 330;
    Canvas set = scenery_canvas();
    paint_gradient(set, 200, verge_top, glow, 2, 9, true);
    Layers far;
    std::vector<Vec2> stand = {{-10, verge_top + 4.0}, {-10, 262}, {140, 246}, {300, 246}, {330, 262}, {540, 262},
                               {560, 240}, {760, 240}, {810, 256}, {810, verge_top + 4.0}};
    far.push_back({polygon(stand, 0), flat(ramp_index(asphalt, 3), -1)});
    for (int k = 0; k < 26; ++k) {
        const double x = 14 + 30.0 * k, y = 258 + 14.0 * (k % 2) - (x > 560 ? 14 : 0);
        far.push_back({rounded_box({x, y}, {5, 2.5}, 1), flat(ramp_index(stripe, ramp_mid + 3 - k % 3))});
    }
    for (double x : {110.0, 640.0}) {
        far.push_back({capsule({x, verge_top}, {x, 214}, 3), flat(ramp_index(asphalt, 2), -1)});
        far.push_back({rounded_box({x, 212}, {22, 8}, 2), mat(asphalt, ramp_mid - 3)});
        for (int k = -1; k <= 1; ++k) far.push_back({circle({x + 13.0 * k, 212}, 4.5), flat(ramp_index(stripe, ramp_size - 1))});
    }
    paint_layers(set, far);
    paint_gradient(set, verge_top, track_top, grass, 5, 2, false);
    Layers near;
    near.push_back({rounded_box({400, (track_top + kerb_top) / 2.0}, {420, (kerb_top - track_top) / 2.0}, 0),
                    no_outline(mat(asphalt, ramp_mid - 2))});
    for (int k = 0; k < 40; ++k) {
        const double x = (k * 173) % 800, y = track_top + 12 + (k * 97) % (kerb_top - track_top - 24);
        near.push_back({rounded_box({x, y}, {14, 1}, 1), flat(ramp_index(asphalt, ramp_mid - 1 - k % 2))});
    }
    for (int j = 0; j < 14; ++j)
        for (int i = 0; i < 2; ++i)
            near.push_back({rounded_box({finish_x + 6 + 12 * i, track_top + 6 + 12.0 * j}, {6, 6}, 0),
                            flat((i + j) % 2 ? ramp_index(flag, ramp_mid) : ramp_index(tyre, 2))});
    near.push_back({rounded_box({400, track_top + 2.0}, {420, 2}, 0), flat(ramp_index(flag, ramp_mid - 2))});
    for (int k = 0; k < 14; ++k)
        near.push_back({rounded_box({30 + 60.0 * k, kerb_top + 8.0}, {30, 8}, 0), no_outline(mat(k % 2 ? flag : red))});
    near.push_back({rounded_box({400, 596}, {420, 6}, 0), no_outline(mat(grass, ramp_mid - 4))});
    paint_layers(set, near);

    sb.picture("stripe", picture_of({{rounded_box({0, 0}, {44, 5}, 2), flat(ramp_index(stripe, ramp_mid + 1), ink)}}));
    sb.picture("carred", draw_car(red, visor, yellow, 1));
    sb.picture("carblue", draw_car(blue, visor, grass, 7));
    sb.picture("wheel", draw_wheel(tyre, rim));
    Layers fl{{capsule({0, 0}, {0, -120}, 3), mat(rim, ramp_mid - 2)}};
    Shape cloth = polygon({{2, -118}, {80, -112}, {80, -62}, {2, -68}}, 0);
    fl.push_back({cloth, flat(white, ink)});
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 6; ++i)
            if ((i + j) % 2)
                fl.push_back({intersect(rounded_box({8.0 + 13 * i, -110.0 + 13 * j}, {6.5, 6.5}, 0, 1), cloth), flat(ink)});
    sb.picture("flag", picture_of(fl, {{"grip", {0, -8}}}));

    const std::vector<int> circuit = add_scenery(sb, "circuit", cut_scenery(set));
    std::vector<int> stripes;
    for (int k = 0; k < 2; ++k) stripes.push_back(sb.object("stripe"));
    PersonLook man;
    man.head = HeadKind::kid;
    man.skin = skin;
    man.hair = hair;
    man.dress = jacket;
    man.trim = yellow;
    man.legs = trousers;
    man.shoes = tyre;
    man.trousers = true;
    man.long_sleeves = true;
    man.pattern = 2;
    man.smile_open = true;
    man.look = -0.6;
    man.scale = 1.05;
    Person m = add_person(sb, "man", man);
    const int flag_slot = sb.object("flag");
    hold(sb, m, flag_slot, "grip", m.fb, "hand");

    struct Car { int rear, front, body; };
    auto add_car = [&](const char* body) {
        Car c{};
        c.body = sb.object(body);
        c.rear = sb.object("wheel");
        c.front = sb.object("wheel");
        return c;
    };
    const Car blue_car = add_car("carblue");
    const Car red_car = add_car("carred");
    // The marshal stands on the verge beyond the track, so the cars pass in front of him, each on
    // its lane.
    sb.staging().solids = {{{m.la, m.lb, m.torso, m.ua, m.fa, m.head, m.ub, m.fb, flag_slot}, m.la, sb.picture("manleg").point("foot")},
                           {{blue_car.body, blue_car.rear, blue_car.front}, blue_car.body, sb.picture("carblue").point("ground")},
                           {{red_car.body, red_car.rear, red_car.front}, red_car.body, sb.picture("carred").point("ground")}};
    const double blue_lane = 440, red_lane = 490;
    const double marshal_feet = verge_top + 95;
    const double marshal_hips = marshal_feet - (sb.picture("manleg").point("foot").y - sb.picture("manleg").point("hip").y);

    return sb.build([&](Frame& f) {
        const double t = f.t;
        const double race = smooth(t, 3, 3.6);
        place_scenery(f, circuit);
        // The dashes between the lanes stream left once the race is on; each is hidden while it
        // jumps back.
        auto lap = [&](double when, std::size_t k) {
            return std::max(0.0, when - 3) * smooth(when, 3, 3.6) * 900 / 1100.0 + k / 2.0;
        };
        for (std::size_t k = 0; k < stripes.size(); ++k) {
            f.place(stripes[k], {950 - 1100 * cycle(lap(t, k)), (blue_lane + red_lane) / 2 + 40}, 0);
            f.hide(stripes[k], f.jump_near([&](double when) { return static_cast<long>(std::floor(lap(when, k))); }));
        }

        // The marshal raises the flag while the cars line up, then waves it on the beat: his arm
        // goes up beside his head, never across it, and the pole stands up from his fist with the
        // cloth flying out away from his face.
        const double up = smooth(t, 0.5, 2.8);
        const double flap = race * wave(t - 3, 2 * beat);
        PersonPose pose;
        pose.lean = -3 * up + 4 * flap;
        pose.head = -8 * up + 6 * flap;
        pose.ua = 20 + 8 * flap;
        pose.fa = -30;
        pose.ub = -20 - 76 * up - 10 * flap;
        pose.fb = -12 * up - 14 * flap;
        pose.la = 8;
        pose.lb = -8;
        const double flag_turn = 16 + 26 * flap;
        pose.extra = {flag_turn - pose.lean - pose.ub - pose.fb};
        pose_person(f, m, {finish_x + 40, marshal_hips - 10 * hop(t - 3, 2 * beat) * race}, pose);

        // 0-3 s: both cars roll in and wait at the line; 3 s: off they go, out on the right, round
        // again from the left (hidden while off screen) and the blue car takes the lead.
        auto drive = [&](const Car& c, double x, double lap_time, double lane) {
            const double y = lane + 2 * f.wave(0.6, x * 0.01) * (1 - race);
            f.place(c.body, {x, y}, 0, "mid");
            const Vec2 rear = f.where(c.body, "rear"), front = f.where(c.body, "front");
            const double roll = x / (2 * pi * 24 * 1.3) * 256;
            f.place(c.rear, rear, roll);
            f.place(c.front, front, roll);
            const bool away = f.jump_near([&](double when) { return when > lap_time ? 1L : 0L; });
            f.hide(c.body, away);
            f.hide(c.rear, away);
            f.hide(c.front, away);
        };
        // Each car: rolls up to the line, waits, accelerates away from rest at 3 s, and on its
        // second lap comes in from the left, slowing to its finishing place past the line at the
        // scene's end.
        auto lap_x = [&](double t0, double start, double launch, double out, double back, double finish) {
            if (t < 3) return curve({{0, start}, {2.5, launch}}, t);
            if (t < t0) return launch + (out - launch) * std::pow((t - 3) / (t0 - 3), 2);
            const double u = clamp01((t - t0) / (8 - t0));
            return back + (finish - back) * (1 - (1 - u) * (1 - u));
        };
        const double front_reach = 70 * 1.3;
        const double red_x = lap_x(5.2, -260, finish_x - front_reach - 8, 1250, -400, 560);
        const double blue_x = lap_x(5.4, -420, finish_x - front_reach - 8, 1250, -500, 720);
        drive(blue_car, blue_x, 5.4, blue_lane);
        drive(red_car, red_x, 5.2, red_lane);
    });
}
