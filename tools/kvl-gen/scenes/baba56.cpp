// baba56.cpp -- two grandmas play tennis.
#include <cmath>
#include <utility>
#include <vector>

#include "painting/scenery.h"
#include "rigging/motion.h"
#include "rigging/parts.h"
#include "scenes/shared.h"

Scene scene_baba56(const SceneSlot& slot)
{
    enum { skin, hair5, coral, trim, hair6, teal, stockings, shoes, court, net, ball, racket, strings, blush, post };
    const ScenePalette pal = make_palette({grandma_colours.skin, grandma_colours.hair, grandma_colours.dress,
                                           grandma_colours.scarf, {196, 160, 232}, {38, 170, 160},
                                           grandma_colours.stockings, grandma_colours.shoes, {72, 160, 82},
                                           {230, 236, 244}, {212, 240, 62}, {222, 40, 62}, {246, 240, 200},
                                           grandma_colours.blush, {38, 92, 62}},
                                          {14, 36, 28}, {150, 178, 222});
    SceneBuilder sb(slot, pal);
    sb.staging().setting = Setting::day;

    Layers netp{{rounded_box({-150, 0}, {6, 70}, 2), mat(post)}, {rounded_box({150, 0}, {6, 70}, 2), mat(post)}};
    Shape mesh = rounded_box({0, 12}, {146, 44}, 0);
    netp.push_back({mesh, flat(ramp_index(court, 3), ink)});
    for (int k = -14; k <= 14; ++k)
        netp.push_back({intersect(rounded_box({k * 10.0, 12}, {0.8, 44}, 0), mesh), flat(ramp_index(net, ramp_mid))});
    for (int k = 0; k < 8; ++k)
        netp.push_back({intersect(rounded_box({0, -28.0 + 10 * k}, {146, 0.8}, 0), mesh), flat(ramp_index(net, ramp_mid))});
    netp.push_back({rounded_box({0, -33}, {148, 4}, 2), mat(net, ramp_mid + 2)});
    // The court in the afternoon: trees over the wind screen at the back, the green court with
    // its lines, and the net, which stands a little behind the players' line, all still.
    constexpr int fence_top = 420, court_top = 474;
    Canvas court_set = scenery_canvas();
    Layers back;
    for (int k = 0; k < 12; ++k)
        back.push_back({circle({-10 + 74.0 * k, fence_top - 4 - 10.0 * (k % 3)}, 40 + 6.0 * (k % 2)), no_outline(mat(court, ramp_mid - 4 + k % 2))});
    back.push_back({rounded_box({400, (fence_top + court_top) / 2.0}, {410, (court_top - fence_top) / 2.0}, 0), no_outline(mat(post, ramp_mid))});
    for (int k = 0; k < 17; ++k) back.push_back({rounded_box({50.0 * k, (fence_top + court_top) / 2.0}, {2, (court_top - fence_top) / 2.0}, 0), flat(ramp_index(post, 3))});
    back.push_back({rounded_box({400, (court_top + 604) / 2.0}, {410, (604 - court_top) / 2.0}, 0), no_outline(mat(court, ramp_mid))});
    back.push_back({rounded_box({400, court_top + 10.0}, {380, 2}, 0), flat(ramp_index(net, ramp_mid + 1))});
    back.push_back({rounded_box({400, 590}, {410, 3}, 0), flat(ramp_index(net, ramp_mid + 1))});
    back.push_back({polygon({{36, court_top + 10.0}, {40, court_top + 10.0}, {10, 590}, {4, 590}}, 0), flat(ramp_index(net, ramp_mid + 1))});
    back.push_back({polygon({{760, court_top + 10.0}, {764, court_top + 10.0}, {796, 590}, {790, 590}}, 0), flat(ramp_index(net, ramp_mid + 1))});
    paint_layers(court_set, back);
    stamp(court_set, picture_of(netp, {{"foot", {0, 70}}}), {400, 498}, "foot");
    const std::vector<int> court_tiles = add_scenery(sb, "court", cut_scenery(court_set));
    Layers rk{{capsule({0, 0}, {0, -40}, 3.5), mat(post, ramp_mid + 1)}};
    rk.push_back({subtract(ellipse({0, -66}, 22, 29), ellipse({0, -66}, 16, 23)), mat(racket)});
    Shape face = ellipse({0, -66}, 16, 23);
    rk.push_back({face, flat(ramp_index(strings, 4), -1)});
    for (int k = -3; k <= 3; ++k) {
        rk.push_back({intersect(rounded_box({k * 5.0, -66}, {0.7, 30}, 0), face), flat(ramp_index(strings, ramp_mid + 3))});
        rk.push_back({intersect(rounded_box({0, -66 + k * 6.5}, {22, 0.7}, 0), face), flat(ramp_index(strings, ramp_mid + 3))});
    }
    sb.picture("racket", picture_of(rk, {{"grip", {0, -4}}, {"head", {0, -66}}}));
    sb.picture("ball", draw_ball(ball, 10, strings));

    PersonLook g5 = grandma_look({skin, hair5, coral, trim, stockings, shoes, blush}, 1.15);
    g5.look = 0.8;
    Person p5 = add_person(sb, "g5", g5);
    const int racket5 = sb.object("racket");
    hold(sb, p5, racket5, "grip", p5.fb, "hand");
    PersonLook g6 = g5;
    g6.head = HeadKind::curls;
    g6.hair = hair6;
    g6.dress = teal;
    g6.pattern = 1;
    g6.glasses = false;
    g6.scarf = false;   // her friend: curls, a dotted dress, no scarf
    g6.smile_open = false;
    g6.look = -0.8;
    Person p6 = add_person(sb, "g6", g6);
    const int racket6 = sb.object("racket");
    hold(sb, p6, racket6, "grip", p6.fa, "hand");
    // The ball is two objects taking turns, one for the flights from grandma 5's racket and one
    // for those from grandma 6's: at each hit one is hidden as the other leaves, so the ball turns
    // back at the racket within a frame instead of the spline bringing it to rest there.
    const int balls[2] = {sb.object("ball"), sb.object("ball")};
    for (const auto& [who, racket] : {std::pair{p5, racket5}, std::pair{p6, racket6}})
        sb.staging().solids.push_back({{who.la, who.lb, who.torso, who.ua, who.fa, who.head, who.ub, who.fb, racket}, who.la,
                                       sb.picture(who.la == p5.la ? "g5leg" : "g6leg").point("foot")});

    // Hits alternate, grandma 5 (left) first, every five frames, and grandma 6 smashes at frame
    // 33 in the quick last two seconds. Hits fall on frames so the spline turns the ball exactly
    // at the racket.
    const std::vector<int> hit_frames = {1, 6, 11, 16, 21, 33};
    std::vector<double> hits;
    for (int frame : hit_frames) hits.push_back(sb.time_of_frame(frame));
    auto swing = [&](double t, int who) {
        double s = 0;
        for (std::size_t k = 0; k < hits.size(); ++k)
            if (static_cast<int>(k % 2) == who) {
                const double width = hits[k] > 12 ? 0.25 : 0.75;
                s += std::exp(-std::pow((t - hits[k]) / width, 2));
            }
        return s;
    };

    auto pose_players = [&](Frame& f) {
        const double t = f.t;
        const double s5 = swing(t, 0), s6 = swing(t, 1);
        const double finale = smooth(t, 12, 12.4);
        const double cheer = smooth(t, 13.1, 13.6);

        PersonPose a;
        a.lean = 8 * s5 + 4 * f.wave(8 * beat);
        a.head = -6 * s5;
        a.ua = 20 + 10 * f.wave(8 * beat);
        a.fa = -20;
        // Each swings the racket arm forward on her own side of her head, the racket pointing up
        // and out toward the net, so neither ever passes over her face.
        a.ub = -30 - 75 * s5 + cheer * -60;
        a.fb = -10 * s5 - 30 * cheer;
        a.la = 10 + 6 * f.wave(4 * beat);
        a.lb = -10 - 6 * f.wave(4 * beat);
        a.extra = {30 + 15 * s5 - (a.lean + a.ub + a.fb)};
        const double x5 = 175 + 30 * f.wave(5.0, 0.1);
        // At the smash grandma 5 jumps and turns a somersault, high enough that her head clears
        // the court; cheering, both hold their rackets up. The flip's times are written to the
        // last digit of their first timing: the racket's upright angle depends on them to the bit.
        const double flip = smooth(t, 12.900000000000006, 13.700000000000003);
        a.lean += 256 * flip;
        a.extra[0] = lerp(a.extra[0], -(a.lean + a.ub + a.fb), cheer);
        pose_person(f, p5, {x5, 450 - 30 * hop(t - 12, 1.0) * finale - 190 * std::sin(pi * flip)}, a);

        PersonPose b;
        b.lean = -8 * s6 - 4 * f.wave(8 * beat, 0.5);
        b.head = 6 * s6;
        b.ua = 30 + 75 * s6 + cheer * 60;
        b.fa = 10 * s6 + 30 * cheer;
        b.ub = -20 - 10 * f.wave(8 * beat, 0.5);
        b.fb = 20;
        b.la = 10 + 6 * f.wave(4 * beat, 0.5);
        b.lb = -10 - 6 * f.wave(4 * beat, 0.5);
        b.extra = {-30 - 15 * s6 - (b.lean + b.ua + b.fa)};
        const double x6 = 625 + 30 * f.wave(4.6, 0.6);
        b.extra[0] = lerp(b.extra[0], -(b.lean + b.ua + b.fa), cheer);
        pose_person(f, p6, {x6, 450 - 60 * std::exp(-std::pow((t - 12.8) / 0.3, 2))}, b);
    };

    // Where each hit meets the ball: the head of the striking racket at that moment.
    std::vector<Vec2> met;
    for (std::size_t k = 0; k < hits.size(); ++k)
        met.push_back(sb.where_at(pose_players, hit_frames[k], k % 2 ? racket6 : racket5, "head"));
    sb.staging().hits.push_back({{balls[0], balls[1]}, racket5, sb.picture("racket").point("head"), {}});
    sb.staging().hits.push_back({{balls[0], balls[1]}, racket6, sb.picture("racket").point("head"), {}});
    for (std::size_t k = 0; k < hits.size(); ++k) sb.staging().hits[k % 2].times.push_back(hits[k]);
    // Flight k leaves hit k; u runs from 0 at that hit to 1 at the next and goes on past both
    // ends along the same arc. Before the first hit the ball is tossed up to the racket, and the
    // last hit smashes it off the court.
    auto flight = [&](int k, double u) {
        if (k < 0) return met[0] + Vec2{0, 140 * (1 - u)};
        if (k + 1 >= static_cast<int>(hits.size())) return lerp(met.back(), Vec2{-80, 120}, u);
        return lerp(met[k], met[k + 1], u) + Vec2{0, -190 * std::sin(pi * u)};
    };
    auto flight_time = [&](int k) {
        if (k < 0) return hits[0];
        if (k + 1 >= static_cast<int>(hits.size())) return 0.9;
        return hits[k + 1] - hits[k];
    };
    auto flight_start = [&](int k) { return k < 0 ? 0.0 : hits[k]; };

    return sb.build([&](Frame& f) {
        const double t = f.t;
        place_scenery(f, court_tiles);
        pose_players(f);
        // The flight under way, -1 for the toss.
        int now = -1;
        while (now + 1 < static_cast<int>(hits.size()) && t >= hits[now + 1]) ++now;
        for (int which = 0; which < 2; ++which) {
            // The object carries flights of its parity (the toss is grandma 6's, as odd); while
            // the other object flies, it runs on along its last flight's arc and then back along
            // its next one's, out of sight.
            int k = now;
            const bool mine = ((now % 2) + 2) % 2 == which;
            if (!mine) {
                const double u = (t - flight_start(now)) / flight_time(now);
                const bool last = now + 1 >= static_cast<int>(hits.size());
                k = (u < 0.5 && now >= 0) || last ? now - 1 : now + 1;
            }
            const double u = (t - flight_start(k)) / flight_time(k);
            const Vec2 at = flight(k, k + 1 >= static_cast<int>(hits.size()) ? std::min(u, 1.0) : u);
            f.place(balls[which], at, 300 * (k + u));
            f.hide(balls[which], !mine);
        }
    });
}
