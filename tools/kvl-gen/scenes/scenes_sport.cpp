// scenes_sport.cpp -- the lively scenes: the disco, the tennis match, the motor race.
#include <cmath>

#include "painting/font.h"
#include "media.h"
#include "rigging/motion.h"
#include "rigging/parts.h"
#include "painting/scenery.h"
#include "scenes/shared.h"

namespace {

using Layers = std::vector<std::pair<Shape, Material>>;

// Fractional part in [0, 1).
double cycle(double v) { return v - std::floor(v); }

// Builds a musical note in one colour ramp: an oval head centred on the origin, a stem rising from
// near its right side to y -46, and a flag slanting off the stem's top.
Picture draw_note(int ramp)
{
    Layers L{{ellipse({0, 0}, 11, 8), mat(ramp)}, {capsule({9, -2}, {9, -46}, 2.5), mat(ramp)},
             {polygon({{9, -46}, {26, -34}, {24, -26}, {9, -34}}, 1.5), mat(ramp)}};
    return picture_of(L);
}

}  // namespace

// Paints the still dance hall once into scenery tiles, registers the pictures and objects, dresses
// the dancer, then hands build a per-frame function that places every object from the frame's
// time.
Scene scene_baba3(const SceneSlot& slot)
{
    // These names index the fifteen colours below in order, so an entry added to one list must be
    // added at the same place in the other.
    enum { skin, hair, dress, pink, tights, shoes, silver, cyan, magenta, red, green, blue, yellow, blush, note };
    const ScenePalette pal = make_palette({{240, 190, 165}, {188, 150, 238}, {248, 202, 60}, {255, 60, 160},
                                           {40, 192, 205}, {205, 208, 228}, {175, 182, 200}, {70, 226, 255},
                                           {250, 72, 222}, {240, 60, 60}, {60, 222, 100}, {70, 110, 255},
                                           {255, 232, 60}, {245, 120, 150}, {222, 200, 255}},
                                          {30, 8, 44}, {46, 20, 72});
    SceneBuilder sb(slot, pal);
    sb.staging().setting = Setting::room;

    // The dance hall: a dark violet wall and a dance floor of dark squares, in which the coloured
    // tiles light up.
    constexpr int floor_top = 548;
    Canvas hall = scenery_canvas();
    paint_gradient(hall, 470, floor_top, magenta, 1, 3, true);
    // The floor box is centred at (548 + 604) / 2 = 576 with half-height 28, so it spans y 548 to
    // 604.
    Layers dance_floor{{rounded_box({400, (floor_top + 604) / 2.0}, {410, (604 - floor_top) / 2.0}, 0), no_outline(mat(blue, 2))}};
    // Two rows of 14 tiles, 61 px apart, centred on x 400: i = 0 sits at 3.5 and i = 13 at 796.5.
    // The second row is pushed half a step (30.5 px) for a brick pattern and is one shade darker.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 14; ++i)
            dance_floor.push_back({rounded_box({400 + (i - 6.5) * 61 + (j ? 30.5 : 0), floor_top + 14 + 28.0 * j}, {28, 12}, 3),
                                   no_outline(mat(blue, 4 - j))});
    // Drawn after the tiles, so the thin magenta edge along the top of the floor lies over them.
    dance_floor.push_back({rounded_box({400, floor_top + 1.0}, {410, 2}, 0), flat(ramp_index(magenta, 5))});
    paint_layers(hall, dance_floor);
    // The tile indices are kept so each frame can lay the hall down again with place_scenery.
    const std::vector<int> floor_tiles = add_scenery(sb, "hall", cut_scenery(hall));

    Layers ball;
    Material ball_m = mat(silver);
    ball_m.light = 4;
    ball.push_back({circle({0, 0}, 44), ball_m});
    for (int j = -3; j <= 3; ++j)
        for (int i = -4; i <= 4; ++i) {
            // Odd rows shift by half a facet. Because j % 2 is -1 for negative odd j, rows -1 and
            // -3 shift left by 5.5 while rows 1 and 3 shift right.
            const Vec2 p{i * 11.0 + (j % 2) * 5.5, j * 11.0};
            // Facet centres within 38 px, plus a corner reach of 4.2 * sqrt(2) ≈ 5.9, stay just
            // inside the ball's 44 px rim.
            if (length(p) > 38) continue;
            // 3 * sin lies in [-3, 3] and the cast truncates toward zero, so the shade never
            // leaves ramp_mid ± 3.
            const int shade = ramp_mid + static_cast<int>(3 * std::sin(i * 1.7 + j * 2.3));
            // A facet is cyan only where i + j is a multiple of 4. A negative remainder is still
            // nonzero, so it stays silver.
            ball.push_back({rounded_box(p, {4.2, 4.2}, 1), no_outline(mat((i + j) % 4 ? silver : cyan, shade))});
        }
    sb.picture("mirrorbal", picture_of(ball));
    // Two spotlights, a cyan one and a magenta one, each a lamp housing with seven rays that fan
    // out from it.
    for (int k = 0; k < 2; ++k) {
        // Light falls as a fan of thin rays, so the dancer shows between them.
        const int ramp = k ? magenta : cyan;
        Layers rays{{rounded_box({0, 0}, {16, 12}, 4), mat(silver, ramp_mid - 1)}};
        for (int r = -3; r <= 3; ++r)
            rays.push_back({capsule({r * 2.0, 10}, {r * 18.0, 250}, 1.0, 3.2), flat(ramp_index(ramp, ramp_mid + 3 - std::abs(r)))});
        // The "lamp" point at the housing is the pivot that the frame function swings each beam
        // about.
        sb.picture(k ? "beam2" : "beam1", picture_of(rays, {{"lamp", {0, 0}}}));
    }
    const char* tile_names[] = {"tilered", "tilegreen", "tileblue", "tileyell"};
    const int tile_ramps[] = {red, green, blue, yellow};
    for (int k = 0; k < 4; ++k) {
        Material m = mat(tile_ramps[k], ramp_mid + 2);
        m.light = 3;
        m.gloss = 2;
        sb.picture(tile_names[k], picture_of({{rounded_box({0, 0}, {56, 20}, 5), m}}));
    }
    sb.picture("note", draw_note(note));

    const int disco = sb.object("mirrorbal");
    const int beam_a = sb.object("beam1");
    const int beam_b = sb.object("beam2");
    std::vector<int> tiles;
    // Six tile objects share the four pictures in turn: red, green, blue, yellow, red, green.
    for (int k = 0; k < 6; ++k) tiles.push_back(sb.object(tile_names[k % 4]));

    PersonLook granny;
    granny.head = HeadKind::curls;
    granny.skin = skin;
    granny.hair = hair;
    granny.dress = dress;
    granny.trim = pink;
    granny.legs = tights;
    granny.shoes = shoes;
    granny.cheeks = blush;
    granny.pattern = 1;
    granny.smile_open = true;
    granny.glasses = true;
    granny.scale = 1.35;
    Person g = add_person(sb, "", granny);
    std::vector<int> notes = {sb.object("note"), sb.object("note")};

    return sb.build([&](Frame& f) {
        const double t = f.t;
        const double party = smooth(t, 14, 14.4);     // the last two seconds: jumping jacks
        place_scenery(f, floor_tiles);
        // Judging by the wheel spokes set 256 / 5 apart, angles run 256 units to a turn, so the
        // mirror ball turns once every 6 s.
        f.place(disco, {400, 70}, 256 * t / 6.0);
        f.place(beam_a, {40, 10}, -30 + 12 * f.wave(5.2), "lamp");
        // Both beams swing ±12 about their rest angles of -30 and 30 over the same 5.2 s period,
        // the second with a phase offset of 0.5.
        f.place(beam_b, {760, 10}, 30 + 12 * f.wave(5.2, 0.5), "lamp");
        for (std::size_t k = 0; k < tiles.size(); ++k) {
            // k is unsigned but is promoted to double in k - 2.5, so the six tiles sit at x 95,
            // 217, 339, 461, 583 and 705.
            f.place(tiles[k], {400 + (k - 2.5) * 122, 574}, 0);
            const int step = party > 0 ? static_cast<int>(f.frame) / 2 : static_cast<int>(f.frame);
            // Every third tile is dark, and the dark set moves on each frame. Once the party
            // starts, step is half the frame number, so the pattern changes only every other
            // frame. For example, at frame 4 tiles 2 and 5 are dark while calm, but tiles 1 and 4
            // are dark during the party.
            f.hide(tiles[k], (step + static_cast<int>(k)) % 3 == 0);
        }

        // Slow phase: a hip sway every 4.8 s, pointing up with one hand then the other.
        const double sway = f.wave(4.8);
        // point_b sweeps 0 to 1 and back every 9.6 s, and each arm's lerp uses it to blend between
        // its two pointing angles.
        const double point_b = 0.5 + 0.5 * f.wave(9.6, 0.25);
        const double jack = hop(t - 14, 2 * beat);
        // calm and party always add up to 1, so every pose term below cross-fades from the sway to
        // the jumping jacks within 14 to 14.4 s.
        const double calm = 1 - party;
        PersonPose pose;
        pose.lean = calm * 10 * sway;
        pose.head = calm * -8 * sway + party * 8 * f.wave(2 * beat);
        // Arm a and arm b take mirror-signed angles, so the jumping jacks spread both arms
        // symmetrically by 40 + 100 * jack.
        pose.ua = calm * lerp(110, 34, point_b) + party * (40 + 100 * jack);
        pose.fa = calm * lerp(10, -96, point_b) + party * 20 * jack;
        pose.ub = calm * lerp(-34, -115, point_b) - party * (40 + 100 * jack);
        pose.fb = calm * lerp(96, -10, point_b) - party * 20 * jack;
        pose.la = calm * (6 + 10 * f.wave(4.8, 0.25)) + party * (4 + 22 * jack);
        pose.lb = calm * (-6 + 10 * f.wave(4.8, 0.25)) - party * (4 + 22 * jack);
        // While calm, the hips sway 50 px sideways and bob 8 px. In the party, each jack lifts
        // them by up to 40 px.
        const Vec2 hips{400 + calm * 50 * sway, 462 - calm * 8 * f.hop(2.4) - party * 40 * jack};
        pose_person(f, g, hips, pose);

        // Notes rise from her in turn, drifting and turning; each is hidden round its restart.
        for (std::size_t k = 0; k < notes.size(); ++k) {
            // c climbs from 0 to 1 every 6 s. The second note is half a cycle behind, so one note
            // starts as the other is halfway up.
            const double c = cycle(t / 6.0 + 0.5 * k);
            const double x = (k ? 560 : 240) + 40 * f.wave(5, 0.3 * k);
            // Each note rises from y 420 to 40 over a cycle and turns half a turn (128) as it
            // goes, the left note one way and the right note the other.
            f.place(notes[k], {x, 420 - 380 * c}, 60 * f.wave(4.4, 0.2 * k) + 128 * c * (k ? 1 : -1));
            // The floor of the cycle count is the key for jump_near. For note 1 that count steps
            // at t = 3, 9 and 15, where the note leaps from the top back to the bottom.
            f.hide(notes[k], t < 1 || f.jump_near([k](double when) {
                return static_cast<long>(std::floor(when / 6.0 + 0.5 * k));
            }));
        }
    });
}

// Paints the court with its net into still scenery, builds the racket and ball, and dresses two
// players who each hold a racket. The frame function then poses them from the hit times and flies
// the ball along arcs between those times.
Scene scene_baba56(const SceneSlot& slot)
{
    enum { skin, hair5, coral, trim, hair6, teal, stockings, shoes, court, net, ball, racket, strings, blush, post };
    const ScenePalette pal = make_palette({{238, 186, 156}, {236, 236, 242}, {246, 112, 92}, {252, 246, 226},
                                           {196, 160, 232}, {38, 170, 160}, {232, 202, 182}, {222, 222, 234},
                                           {72, 160, 82}, {230, 236, 244}, {212, 240, 62}, {222, 40, 62},
                                           {246, 240, 200}, {240, 130, 130}, {38, 92, 62}},
                                          {14, 36, 28}, {150, 178, 222});
    SceneBuilder sb(slot, pal);
    sb.staging().setting = Setting::day;

    // The net: posts at x ±150, a mesh box clipped with threads every 10 px one way and eight
    // threads the other, and a tape along the top at y -33.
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
    // The two sidelines slant outward from the baseline at y 484 to the front line at y 590, as a
    // court seen in depth would.
    back.push_back({polygon({{36, court_top + 10.0}, {40, court_top + 10.0}, {10, 590}, {4, 590}}, 0), flat(ramp_index(net, ramp_mid + 1))});
    back.push_back({polygon({{760, court_top + 10.0}, {764, court_top + 10.0}, {796, 590}, {790, 590}}, 0), flat(ramp_index(net, ramp_mid + 1))});
    paint_layers(court_set, back);
    // The net is stamped into the scenery with its "foot" point (0, 70) at (400, 498), so the post
    // bottoms stand on y 498 and the net never moves.
    stamp(court_set, picture_of(netp, {{"foot", {0, 70}}}), {400, 498}, "foot");
    const std::vector<int> court_tiles = add_scenery(sb, "court", cut_scenery(court_set));
    Layers rk{{capsule({0, 0}, {0, -40}, 3.5), mat(post, ramp_mid + 1)}};
    // The frame is the outer 22×29 oval minus the inner 16×23 one. The strings are clipped to that
    // same inner oval, so none crosses the frame.
    rk.push_back({subtract(ellipse({0, -66}, 22, 29), ellipse({0, -66}, 16, 23)), mat(racket)});
    Shape face = ellipse({0, -66}, 16, 23);
    rk.push_back({face, flat(ramp_index(strings, 4), -1)});
    for (int k = -3; k <= 3; ++k) {
        rk.push_back({intersect(rounded_box({k * 5.0, -66}, {0.7, 30}, 0), face), flat(ramp_index(strings, ramp_mid + 3))});
        rk.push_back({intersect(rounded_box({0, -66 + k * 6.5}, {22, 0.7}, 0), face), flat(ramp_index(strings, ramp_mid + 3))});
    }
    // The "grip" point, 4 px up the handle, is the point that hold fixes to a hand.
    sb.picture("racket", picture_of(rk, {{"grip", {0, -4}}}));
    sb.picture("ball", draw_ball(ball, 10, strings));

    PersonLook g5;
    g5.head = HeadKind::granny_bun;
    g5.skin = skin;
    g5.hair = hair5;
    g5.dress = coral;
    g5.trim = trim;
    g5.legs = stockings;
    g5.shoes = shoes;
    g5.cheeks = blush;
    g5.pattern = 2;
    g5.look = 0.8;
    g5.smile_open = true;
    g5.scale = 1.15;
    // The name given here prefixes the person's part pictures, which is why "g5leg" and "g6leg"
    // can be looked up below.
    Person p5 = add_person(sb, "g5", g5);
    const int racket5 = sb.object("racket");
    // Player 5, on the left, holds the racket in her b hand and player 6 in her a hand, so each
    // racket is on the side facing the net.
    hold(sb, p5, racket5, "grip", p5.fb, "hand");
    // g6 starts as a copy of g5, so skin, trim, legs, shoes, cheeks and scale stay the same unless
    // overridden here.
    PersonLook g6 = g5;
    g6.head = HeadKind::curls;
    g6.hair = hair6;
    g6.dress = teal;
    g6.pattern = 1;
    g6.glasses = true;
    g6.smile_open = false;
    g6.look = -0.8;
    Person p6 = add_person(sb, "g6", g6);
    const int racket6 = sb.object("racket");
    hold(sb, p6, racket6, "grip", p6.fa, "hand");
    const int ball_slot = sb.object("ball");
    // Each player, her limbs and her racket form one solid group, referenced by her a-leg and that
    // leg picture's foot point. The leg picture is chosen by comparing leg slots with player 5's.
    for (const auto& [who, racket] : {std::pair{p5, racket5}, std::pair{p6, racket6}})
        sb.staging().solids.push_back({{who.la, who.lb, who.torso, who.ua, who.fa, who.head, who.ub, who.fb, racket}, who.la,
                                       sb.picture(who.la == p5.la ? "g5leg" : "g6leg").point("foot")});

    // Hits alternate, grandma 5 (left) first, every five frames, and grandma 6 smashes at frame
    // 33 in the quick last two seconds. Hits fall on frames so the spline turns the ball exactly
    // at the racket.
    std::vector<double> hits;
    // The hits fall on frames 1, 6, 11, 16, 21 and 33, and time_of_frame turns these into seconds.
    for (int frame : {1, 6, 11, 16, 21, 33}) hits.push_back(sb.time_of_frame(frame));
    // Even hit indices belong to player 0 (frames 1, 11, 21) and odd ones to player 1 (6, 16, 33).
    // Each hit adds a Gaussian bump that peaks at 1, and one width away it falls to e^-1 ≈ 0.37.
    // Hits after 12 s, which means only the smash, get the narrow 0.25 s width.
    auto swing = [&](double t, int who) {
        double s = 0;
        for (std::size_t k = 0; k < hits.size(); ++k)
            if (static_cast<int>(k % 2) == who) {
                const double width = hits[k] > 12 ? 0.25 : 0.75;
                s += std::exp(-std::pow((t - hits[k]) / width, 2));
            }
        return s;
    };

    return sb.build([&](Frame& f) {
        const double t = f.t;
        place_scenery(f, court_tiles);
        const double s5 = swing(t, 0), s6 = swing(t, 1);
        // finale and cheer both ramp from 0 to 1, over 12 to 12.4 s and 13.1 to 13.6 s.
        const double finale = smooth(t, 12, 12.4);
        const double cheer = smooth(t, 13.1, 13.6);

        PersonPose a;
        a.lean = 8 * s5 + 4 * f.wave(3.1);
        a.head = -6 * s5;
        a.ua = 20 + 10 * f.wave(3.1);
        a.fa = -20;
        // Each swings the racket arm forward on her own side of her head, the racket pointing up
        // and out toward the net, so neither ever passes over her face.
        a.ub = -30 - 75 * s5 + cheer * -60;
        a.fb = -10 * s5 - 30 * cheer;
        a.la = 10 + 6 * f.wave(2.5);
        a.lb = -10 - 6 * f.wave(2.5);
        // Subtracting the arm's summed angles makes lean + ub + fb + extra come to 30 + 15 * s5,
        // so the racket's total angle follows the swing whatever the body does.
        a.extra = {30 + 15 * s5 - (a.lean + a.ub + a.fb)};
        const double x5 = 175 + 30 * f.wave(5.0, 0.1);
        // At the smash grandma 5 jumps and turns a somersault, high enough that her head clears
        // the court; cheering, both hold their rackets up. The flip's times are written to the
        // last digit of their first timing: the racket's upright angle depends on them to the bit.
        const double flip = smooth(t, 12.900000000000006, 13.700000000000003);
        // Adding 256 over the flip is one full turn.
        a.lean += 256 * flip;
        // Once cheer is 1, the racket's total angle lerps to 0 in spite of the flip added to lean.
        a.extra[0] = lerp(a.extra[0], -(a.lean + a.ub + a.fb), cheer);
        // The sine term lifts her by up to 190 px at the flip's midpoint. The hop adds up to 30 px
        // once the finale has started.
        pose_person(f, p5, {x5, 450 - 30 * hop(t - 12, 1.0) * finale - 190 * std::sin(pi * flip)}, a);

        PersonPose b;
        b.lean = -8 * s6 - 4 * f.wave(2.9);
        b.head = 6 * s6;
        b.ua = 30 + 75 * s6 + cheer * 60;
        b.fa = 10 * s6 + 30 * cheer;
        b.ub = -20 - 10 * f.wave(2.9);
        b.fb = 20;
        b.la = 10 + 6 * f.wave(2.7);
        b.lb = -10 - 6 * f.wave(2.7);
        // Player 6 mirrors the racket rule with her a arm, aiming at -30 - 15 * s6.
        b.extra = {-30 - 15 * s6 - (b.lean + b.ua + b.fa)};
        const double x6 = 625 + 30 * f.wave(4.6, 0.6);
        b.extra[0] = lerp(b.extra[0], -(b.lean + b.ua + b.fa), cheer);
        // Player 6 springs up to 60 px in a single bump centred on 12.8 s, with a 0.3 s width.
        pose_person(f, p6, {x6, 450 - 60 * std::exp(-std::pow((t - 12.8) / 0.3, 2))}, b);

        // The ball flies between the rackets on high arcs, then the smash sends it off the court.
        const Vec2 at5{x5 + 70, 300}, at6{x6 - 70, 300};
        Vec2 ball_at = at5;
        double spin = 0;
        // The last hit already passed chooses the segment. Even k flies from player 5 to player 6
        // and odd k flies back. The ball travels straight between the two points plus an arc up to
        // 190 px high at the middle, and the spin grows by 300 per segment. The loop stops one
        // short of the final hit, so segment 4 (frame 21 to frame 33) is the last one flown.
        for (std::size_t k = 0; k + 1 < hits.size(); ++k)
            if (t >= hits[k]) {
                const double u = clamp01((t - hits[k]) / (hits[k + 1] - hits[k]));
                const Vec2 from = k % 2 ? at6 : at5, to = k % 2 ? at5 : at6;
                ball_at = lerp(from, to, u) + Vec2{0, -190 * std::sin(pi * u)};
                spin = 300 * (k + u);
            }
        // Before the first hit, the ball rises into place from 120 px below player 5's contact
        // point.
        if (t < hits[0]) ball_at = at5 + Vec2{0, 120 * (1 - smooth(t, 0, hits[0]))};
        // After the smash, the ball leaves player 6 for (-80, 120), past the left edge, within 0.9
        // s and spins faster as it goes.
        if (t >= hits.back()) {
            const double u = clamp01((t - hits.back()) / 0.9);
            ball_at = lerp(at6, Vec2{-80, 120}, u);
            spin = 1500 + 600 * u;
        }
        f.place(ball_slot, ball_at, spin);
    });
}

namespace {

// Layers from back to front: rear wing, helmet, visor, body, front wing, a white disc, the number,
// and a stripe along the side. number_ramp is written as the digit '0' + number_ramp, so it reads
// correctly only from 0 to 9.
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
    // The 1.3 scale applies to the points as well: the frame function reaches the front wheel at
    // 70 * 1.3 and rolls wheels of radius 24 * 1.3.
    return picture_of(L, {{"rear", {-64, 14}}, {"front", {70, 14}}, {"mid", {0, 14}}, {"ground", {0, 38}}}, 1.3);
}

Picture draw_wheel(int tyre, int rim)
{
    Layers L{{circle({0, 0}, 24), mat(tyre, ramp_mid - 2)}, {circle({0, 0}, 14), mat(rim)}};
    for (int k = 0; k < 5; ++k) {
        // Five spokes spaced 256 / 5 apart go all the way round once.
        const Vec2 d = rotate_units({0, -9}, k * 256.0 / 5);
        L.push_back({capsule({0, 0}, d, 2.2), flat(ramp_index(rim, ramp_mid - 3))});
    }
    L.push_back({circle({0, 0}, 4), flat(ramp_index(rim, ramp_mid + 3), ink)});
    return picture_of(L, {}, 1.3);
}

}  // namespace

// Paints the dusk circuit into scenery, builds two cars with separate wheel objects, and dresses a
// marshal with a flag. The frame function streams the lane dashes, waves the flag, and drives each
// car through its roll-in, launch, wrap-around and finish.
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
    // The sky glow fills from y 200 down to the verge at 300, above the grandstand's silhouette.
    paint_gradient(set, 200, verge_top, glow, 2, 9, true);
    Layers far;
    std::vector<Vec2> stand = {{-10, verge_top + 4.0}, {-10, 262}, {140, 246}, {300, 246}, {330, 262}, {540, 262},
                               {560, 240}, {760, 240}, {810, 256}, {810, verge_top + 4.0}};
    far.push_back({polygon(stand, 0), flat(ramp_index(asphalt, 3), -1)});
    for (int k = 0; k < 26; ++k) {
        // Twenty-six lights from x 14 to 764 sit in two staggered rows. Past x 560 they rise 14 px
        // to follow the higher roof, which is at 240 there instead of 262.
        const double x = 14 + 30.0 * k, y = 258 + 14.0 * (k % 2) - (x > 560 ? 14 : 0);
        far.push_back({rounded_box({x, y}, {5, 2.5}, 1), flat(ramp_index(stripe, ramp_mid + 3 - k % 3))});
    }
    for (double x : {110.0, 640.0}) {
        far.push_back({capsule({x, verge_top}, {x, 214}, 3), flat(ramp_index(asphalt, 2), -1)});
        far.push_back({rounded_box({x, 212}, {22, 8}, 2), mat(asphalt, ramp_mid - 3)});
        // Each floodlight head carries three lamps at the ramp's brightest shade.
        for (int k = -1; k <= 1; ++k) far.push_back({circle({x + 13.0 * k, 212}, 4.5), flat(ramp_index(stripe, ramp_size - 1))});
    }
    paint_layers(set, far);
    paint_gradient(set, verge_top, track_top, grass, 5, 2, false);
    Layers near;
    near.push_back({rounded_box({400, (track_top + kerb_top) / 2.0}, {420, (kerb_top - track_top) / 2.0}, 0),
                    no_outline(mat(asphalt, ramp_mid - 2))});
    for (int k = 0; k < 40; ++k) {
        // Multiplying by 173 and 97 scatters the 40 streaks. 165 - 24 = 141, so y stays between
        // 422 and 562, clear of both track edges.
        const double x = (k * 173) % 800, y = track_top + 12 + (k * 97) % (kerb_top - track_top - 24);
        near.push_back({rounded_box({x, y}, {14, 1}, 1), flat(ramp_index(asphalt, ramp_mid - 1 - k % 2))});
    }
    // Two columns of 12 px squares from x 330 to 354 make the chequered line, alternating between
    // white and dark tyre colour.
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
    // The flag's "grip" sits 8 px up the pole, and hold pins it to the marshal's b hand.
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

    // Each wheel is its own object, so it can turn while the body stays level.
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
    // The leg picture's hip-to-foot drop is taken off the 395 foot line, so placing the hips here
    // puts the marshal's feet on the verge.
    const double marshal_hips = marshal_feet - (sb.picture("manleg").point("foot").y - sb.picture("manleg").point("hip").y);

    return sb.build([&](Frame& f) {
        const double t = f.t;
        const double race = smooth(t, 3, 3.6);
        place_scenery(f, circuit);
        // The dashes between the lanes stream left once the race is on; each is hidden while it
        // jumps back.
        auto lap = [&](double when, std::size_t k) {
            // Lap counts screen spans of 1100 px: once the race is on, the dashes move 900 px/s.
            // Before 3 s it is just k / 2, so the dashes wait at x 950 and 400. At t = 4 dash 0 is
            // at 950 - 1100 * 0.818 ≈ 50.
            return std::max(0.0, when - 3) * smooth(when, 3, 3.6) * 900 / 1100.0 + k / 2.0;
        };
        for (std::size_t k = 0; k < stripes.size(); ++k) {
            // The dashes run at y 505, 40 px below the midpoint between the lanes.
            f.place(stripes[k], {950 - 1100 * cycle(lap(t, k)), (blue_lane + red_lane) / 2 + 40}, 0);
            f.hide(stripes[k], f.jump_near([&](double when) { return static_cast<long>(std::floor(lap(when, k))); }));
        }

        // The marshal raises the flag while the cars line up, then waves it on the beat.
        const double up = smooth(t, 0.5, 2.8);
        const double flap = race * wave(t - 3, 2 * beat);
        PersonPose pose;
        pose.lean = -3 * up + 4 * flap;
        pose.head = -8 * up + 6 * flap;
        pose.ua = 20 + 8 * flap;
        pose.fa = -30;
        // Raising the flag lifts the b upper arm by 120 as up goes from 0 to 1. After the start,
        // flap swings it by a further ±25.
        pose.ub = -20 - 120 * up - 25 * flap;
        pose.fb = -20 * up - 30 * flap;
        pose.la = 8;
        pose.lb = -8;
        pose.extra = {20 * up + 40 * flap};
        // The marshal stands 40 px right of the finish line and bobs on the beat only once the
        // race is on.
        pose_person(f, m, {finish_x + 40, marshal_hips - 10 * hop(t - 3, 2 * beat) * race}, pose);

        // 0-3 s: both cars roll in and wait at the line; 3 s: off they go, out on the right, round
        // again from the left (hidden while off screen) and the blue car takes the lead.
        auto drive = [&](const Car& c, double x, double lap_time, double lane) {
            // The 2 px idle shimmy fades out as race reaches 1.
            const double y = lane + 2 * f.wave(0.6, x * 0.01) * (1 - race);
            f.place(c.body, {x, y}, 0, "mid");
            // The wheel points are read back from the body just placed, so the body must be placed
            // before the wheels.
            const Vec2 rear = f.where(c.body, "rear"), front = f.where(c.body, "front");
            // The wheel circumference is 2π · 24 · 1.3 ≈ 196 px, so the wheels turn one full 256
            // for every 196 px the car moves.
            const double roll = x / (2 * pi * 24 * 1.3) * 256;
            f.place(c.rear, rear, roll);
            f.place(c.front, front, roll);
            // The key steps from 0 to 1 at lap_time, when the car jumps from x 1250 off the right
            // to its start point off the left. All three parts hide around that jump.
            const bool away = f.jump_near([&](double when) { return when > lap_time ? 1L : 0L; });
            f.hide(c.body, away);
            f.hide(c.rear, away);
            f.hide(c.front, away);
        };
        // Each car: rolls up to the line, waits, accelerates away from rest at 3 s, and on its
        // second lap comes in from the left, slowing to its finishing place past the line at the
        // scene's end.
        auto lap_x = [&](double t0, double start, double launch, double out, double back, double finish) {
            // Until 3 s, the car eases from its start to the launch mark by 2.5 s. Launch is 330 -
            // 91 - 8 = 231, which puts the front wheel 8 px short of the line.
            if (t < 3) return curve({{0, start}, {2.5, launch}}, t);
            // Between 3 s and t0, position grows with the square of the elapsed time, so the car
            // starts from rest and reaches 1250 at t0.
            if (t < t0) return launch + (out - launch) * std::pow((t - 3) / (t0 - 3), 2);
            const double u = clamp01((t - t0) / (8 - t0));
            // After t0, the car eases out from back to finish, arriving at 8 s, and u is clamped
            // so it stays there.
            return back + (finish - back) * (1 - (1 - u) * (1 - u));
        };
        const double front_reach = 70 * 1.3;
        const double red_x = lap_x(5.2, -260, finish_x - front_reach - 8, 1250, -400, 560);
        // Blue leaves 0.2 s later than red but finishes at 720 against red's 560, so it ends
        // ahead.
        const double blue_x = lap_x(5.4, -420, finish_x - front_reach - 8, 1250, -500, 720);
        drive(blue_car, blue_x, 5.4, blue_lane);
        drive(red_car, red_x, 5.2, red_lane);
    });
}
