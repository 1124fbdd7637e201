// scenes_title.cpp -- the opening title and the closing scenes' lettering.
#include <cmath>
#include <cstdint>
#include <utility>

#include "painting/font.h"
#include "rigging/motion.h"
#include "rigging/parts.h"
#include "media.h"
#include "painting/scenery.h"
#include "scenes/shared.h"

Picture draw_letter(char c, double pitch, double radius, const Material& m)
{
    return picture_of({{glyph_shape(c, {0, 0}, pitch, radius), m}}, {{"base", {2 * pitch, 6 * pitch + radius}}});
}

namespace {

// A soft glow of the ramp's darkest shades, brightest in the middle and fading through a dither
// into the see-through black at its rim, with faint stars strewn over it. Drawn pixel by pixel:
// the painter's shapes have hard edges, and a glow needs none.
Picture draw_glow(int ramp, int star_ramp, double rx, double ry)
{
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const int levels = 7;
    Canvas c(static_cast<int>(2 * rx), static_cast<int>(2 * ry));
    auto strength = [&](double x, double y) {
        const double u = (x - rx) / rx, v = (y - ry) / ry;
        return std::pow(clamp01(1.0 - (u * u + v * v)), 2.2);
    };
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const int q = static_cast<int>(strength(x + 0.5, y + 0.5) * levels + (bayer[y % 4][x % 4] + 0.5) / 16);
            if (q > 0) c.set(x, y, ramp_index(ramp, q - 1));
        }
    // A fixed sequence, so every run strews the same stars.
    std::uint32_t seed = 0x2545F491u;
    auto next = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    for (int k = 0; k < 90; ++k) {
        const int x = 2 + next(c.w - 4), y = 2 + next(c.h - 4);
        if (strength(x, y) < 0.08) continue;
        const int bright = next(4);
        c.set(x, y, ramp_index(star_ramp, 10 + bright));
        if (bright == 3)
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                c.set(x + dx, y + dy, ramp_index(star_ramp, ramp_mid));
    }
    return Picture{c, {}};
}

}  // namespace

Scene scene_fanclub(const SceneSlot& slot)
{
    enum { gold, magenta, violet, sky, pink, teal, orange, cream };
    const ScenePalette pal = make_palette({{250, 190, 40}, {220, 60, 160}, {120, 70, 200}, {70, 160, 240},
                                           {255, 120, 150}, {40, 190, 170}, {250, 120, 40}, {250, 240, 210}},
                                          {36, 12, 60});
    SceneBuilder sb(slot, pal);

    sb.picture("starbig", draw_star(sky, 34));
    sb.picture("star", draw_star(pink, 20));
    sb.picture("dot", picture_of({{circle({0, 0}, 9), mat(teal, ramp_mid + 2)}}));
    sb.picture("confetti", picture_of({{rounded_box({0, 0}, {11, 5}, 2), mat(orange, ramp_mid + 1)}}));
    sb.picture("confett2", picture_of({{rounded_box({0, 0}, {9, 6}, 2), mat(violet, ramp_mid + 2)}}));

    struct Sparkle { const char* pic; Vec2 at; double spin, phase; };
    const Sparkle sparkles[] = {
        {"starbig", {90, 110}, 1.0, 0.0}, {"star", {700, 90}, -1.3, 0.3},  {"dot", {620, 520}, 0.8, 0.6},
        {"star", {150, 500}, 1.2, 0.5},   {"starbig", {720, 470}, -0.9, 0.2}, {"dot", {260, 70}, 1.1, 0.8},
    };
    sb.picture("glow", draw_glow(violet, cream, 300, 170));
    const int glow = sb.object("glow");
    std::vector<int> sparkle_slots;
    for (const Sparkle& s : sparkles) sparkle_slots.push_back(sb.object(s.pic));
    std::vector<int> confetti;
    for (int k = 0; k < 5; ++k) confetti.push_back(sb.object(k % 2 ? "confett2" : "confetti"));

    const std::string word = "Kovalin";
    const int letter_ramps[] = {gold, magenta, sky, orange, teal, pink, gold};
    std::vector<int> letters;
    for (std::size_t k = 0; k < word.size(); ++k) {
        Material letter = mat(letter_ramps[k], ramp_mid + 1);
        letter.light = 4.0;
        letter.gloss = 2.0;
        letter.outline_width = 3.5;
        const std::string name(1, static_cast<char>(std::tolower(word[k])));
        sb.picture(name, draw_letter(word[k], 14, 8, letter));
        letters.push_back(sb.object(name));
    }
    Material sub = mat(cream, ramp_mid + 2);
    sub.outline_width = 2.5;
    sb.picture("fanclub", picture_of({{text_shape("fan club", {0, 0}, 6.5, 3.2), sub}}));
    const int subtitle = sb.object("fanclub");

    return sb.build([&](Frame& f) {
        const double t = f.t;
        // The glow and the stars are there from the first moment, so the show's fade from black
        // brings up a picture; the glow barely drifts.
        f.place(glow, {400 + 5 * f.wave(12), 335 + 4 * f.wave(9, 0.25)}, 0);
        for (std::size_t k = 0; k < sparkle_slots.size(); ++k) {
            const Sparkle& s = sparkles[k];
            const Vec2 drift{12 * f.wave(9, s.phase), 10 * f.wave(7, s.phase + 0.25)};
            f.place(sparkle_slots[k], s.at + drift, s.spin * 256 * t / 8.0);
            // Once the fade is over they twinkle off now and then.
            const bool on = t < 2.5 || (static_cast<int>(f.frame) + static_cast<int>(k)) % 7 != 0;
            f.hide(sparkle_slots[k], !on);
        }
        // A few pieces of confetti drift down slowly through the opening and leave at the bottom;
        // through the second half confetti falls briskly from the top, turning over.
        const Vec2 drift_from[] = {{250, 330}, {560, 130}, {690, 420}, {120, 220}, {420, 60}};
        for (std::size_t k = 0; k < confetti.size(); ++k) {
            const double start = 11.0 + 1.1 * k;
            // The drift reaches y 760 at `leave`, a second before the fall. The jump is hidden
            // from up to two keys (two seconds) before it, when every drift here (under 60 px/s)
            // is already below the screen.
            const double leave = start - 1.0;
            const double speed = (760 - drift_from[k].y) / leave;
            const double dir = k % 2 ? 1 : -1;
            const bool early = t < leave;
            if (early)
                f.place(confetti[k], {drift_from[k].x + 25 * f.wave(7, 0.3 * k), drift_from[k].y + speed * t}, dir * 256 * t / 6);
            else
                f.place(confetti[k], {110 + 150.0 * k + 40 * f.wave(3, 0.2 * k), -30 + (t - start) * 95}, dir * 256 * (t - start) / 2.5);
            const bool jump = f.jump_near([&](double u) { return u < leave ? 0L : 1L; });
            f.hide(confetti[k], jump || (!early && t < start));
        }
        const double spacing = 90, x0 = 400 - spacing * 3, base_y = 320;
        for (std::size_t k = 0; k < letters.size(); ++k) {
            const double start = 0.3 + 0.8 * k, arrive = start + 4.5;
            const double e = smooth(t, start, arrive);
            const Vec2 home{x0 + spacing * k, base_y};
            const Vec2 from{home.x + (k % 2 ? 340 : -340), k % 2 ? 760.0 : -160.0};
            Vec2 at = lerp(from, home, e);
            double turn = (k % 2 ? -256 : 256) * (1 - e);
            // From 11 s the letters hop in a wave, one beat after another, and rock as they land.
            const double go = smooth(t, 11, 12.5) * (1 - smooth(t, 18.2, 19));
            at.y -= go * 26 * hop(t - 11, 2 * beat, 0.12 * k);
            turn += go * 9 * wave(t - 11, 4 * beat, 0.12 * k);
            // A last full turn, letter after letter, before the scene ends.
            turn += 256 * smooth(t, 15.5 + 0.25 * k, 16.9 + 0.25 * k);
            f.place(letters[k], at, turn, "base");
        }
        const double rise = smooth(t, 11, 13.5);
        f.place(subtitle, {400 + 8 * f.wave(4, 0.0), lerp(680, 430, rise)}, 6 * f.wave(4, 0.25) * rise);
        f.hide(subtitle, t < 10.5);
    });
}

namespace {

using Layers = std::vector<std::pair<Shape, Material>>;

// One half of the stage curtain: velvet in folds, hanging from its rail, the inner edge wavy,
// half_w wide on each side of its middle and 2 half_h tall below the rail.
Picture draw_drape(int velvet, int gold, bool left, double half_w, double half_h)
{
    Layers L;
    const double w = half_w, h = half_h;
    std::vector<Vec2> edge;
    for (int k = 0; k <= 16; ++k) {
        const double y = -h + 2 * h * k / 16.0;
        edge.push_back({w + 8 * std::sin(k * 1.3), y});
    }
    std::vector<Vec2> outline = {{-w, -h}};
    outline.insert(outline.end(), edge.begin(), edge.end());
    outline.push_back({-w, h});
    Shape cloth = polygon(outline, 2);
    Material m = mat(velvet);
    m.light = 2.0;
    L.push_back({cloth, m});
    const int folds = static_cast<int>(2 * w / 38);
    for (int k = 0; k < folds; ++k) {
        L.push_back({intersect(rounded_box({-w + 18 + 38.0 * k, 0}, {5, h}, 0), cloth), no_outline(mat(velvet, ramp_mid - 3))});
        L.push_back({intersect(rounded_box({-w + 30 + 38.0 * k, 0}, {3, h}, 0), cloth), no_outline(mat(velvet, ramp_mid + 2))});
    }
    L.push_back({intersect(rounded_box({0, h - 14}, {w + 20, 8}, 0), cloth), no_outline(mat(gold, ramp_mid + 1))});
    L.push_back({rounded_box({0, -h - 6}, {w + 14, 6}, 3), mat(gold)});
    for (int k = 0; k * 40 <= 2 * w; ++k) L.push_back({circle({-w + 40.0 * k, -h - 6}, 7), mat(gold, ramp_mid + 1)});
    Picture p = picture_of(L, {{"top", {0, -h - 12}}});
    return left ? p : mirror_x(p);
}

}  // namespace

Scene scene_konec(const SceneSlot& slot)
{
    enum { velvet, gold, skin, hair, dress, trim, stockings, shoes, blush, rose, leaf, spot, paper, wood };
    const ScenePalette pal = make_palette({{178, 20, 42}, {242, 192, 62}, {240, 192, 160}, {228, 228, 236},
                                           {122, 62, 172}, {250, 220, 120}, {190, 160, 150}, {60, 40, 60},
                                           {240, 124, 130}, {236, 50, 90}, {60, 160, 70}, {255, 244, 190},
                                           {246, 236, 210}, {168, 102, 58}},
                                          {40, 6, 20}, {58, 20, 36});
    SceneBuilder sb(slot, pal);
    sb.staging().setting = Setting::stage;

    // The stage: boards from the back wall to the front edge, a pool of light in the middle, and
    // the dark front below the edge with its footlights. The curtain reaches the front edge.
    constexpr int back = 455, edge = 530;
    Canvas set = scenery_canvas();
    Layers boards{{rounded_box({400, (back + edge) / 2.0}, {410, (edge - back) / 2.0}, 0), no_outline(mat(wood, ramp_mid - 3))}};
    boards.push_back({ellipse({400, 492}, 250, 34), no_outline(mat(wood, ramp_mid - 1))});
    boards.push_back({ellipse({400, 494}, 160, 24), no_outline(mat(wood, ramp_mid + 1))});
    for (int k = 1; k < 5; ++k) {
        const double y = back + (edge - back) * k / 5.0;
        boards.push_back({rounded_box({400, y}, {410, 0.8}, 0), flat(ramp_index(wood, 2))});
    }
    for (int k = 0; k < 24; ++k) {
        const double y = back + (edge - back) * ((k % 5) + 0.5) / 5.0, x = 20 + 35.0 * k + 17 * (k % 2);
        boards.push_back({rounded_box({x, y}, {0.8, (edge - back) / 10.0 - 1}, 0), flat(ramp_index(wood, 2))});
    }
    boards.push_back({rounded_box({400, edge + 3.0}, {410, 4}, 1), mat(wood, ramp_mid + 2)});
    boards.push_back({rounded_box({400, (edge + 607) / 2.0}, {410, (600 - edge) / 2.0}, 0), no_outline(mat(velvet, 2))});
    for (int k = 0; k < 8; ++k) {
        const Vec2 lamp{50 + 100.0 * k, edge + 18.0};
        boards.push_back({intersect(circle(lamp, 16), rounded_box(lamp + Vec2{0, -8}, {18, 8}, 0)), mat(spot, ramp_mid + 3)});
        boards.push_back({rounded_box(lamp + Vec2{0, 4}, {20, 5}, 2), mat(gold, ramp_mid - 2)});
    }
    paint_layers(set, boards);
    const std::vector<int> stage = add_scenery(sb, "stage", cut_scenery(set));

    constexpr double drape_w = 215, drape_h = (edge + 6) / 2.0 - 6;
    sb.picture("drapel", draw_drape(velvet, gold, true, drape_w, drape_h));
    sb.picture("draper", draw_drape(velvet, gold, false, drape_w, drape_h));
    Layers bunch;
    for (int k = 0; k < 5; ++k) {
        const Vec2 p{-16.0 + 8 * k, -22.0 - 10 * (k % 2)};
        bunch.push_back({capsule(p, {0, 30}, 2), flat(ramp_index(leaf, ramp_mid), ink)});
    }
    for (int k = 0; k < 5; ++k) {
        const Vec2 p{-16.0 + 8 * k, -22.0 - 10 * (k % 2)};
        bunch.push_back({circle(p, 9), mat(rose, ramp_mid + (k % 3) - 1)});
    }
    bunch.push_back({polygon({{-12, 10}, {12, 10}, {6, 34}, {-6, 34}}, 2), mat(paper)});
    sb.picture("flowers", picture_of(bunch, {{"stems", {0, 26}}}));

    std::vector<int> letters;
    Material letter = mat(gold, ramp_mid + 1);
    letter.light = 4;
    letter.gloss = 2;
    letter.outline_width = 3.5;
    for (char c : std::string("KONEC")) {
        const std::string name = std::string("l") + static_cast<char>(std::tolower(c));
        sb.picture(name, draw_letter(c, 13, 7.5, letter));
        letters.push_back(sb.object(name));
    }

    PersonLook star;
    star.head = HeadKind::granny_bun;
    star.skin = skin;
    star.hair = hair;
    star.dress = dress;
    star.trim = trim;
    star.legs = stockings;
    star.shoes = shoes;
    star.cheeks = blush;
    star.pattern = 3;
    star.glasses = true;
    star.smile_open = true;
    star.scale = 1.2;
    Person g = add_person(sb, "", star);
    const int flowers = sb.object("flowers");
    const int drape_l = sb.object("drapel");
    const int drape_r = sb.object("draper");
    Material sub = mat(paper, ramp_mid + 2);
    sub.outline_width = 2.5;
    sb.picture("theend", picture_of({{text_shape("the end", {0, 0}, 5.5, 2.8), sub}}));
    const int subtitle = sb.object("theend");

    // 0-3 s: the curtain opens; 10.5-12.5 s: it closes again, and the stage fades out behind it
    // with the caption written on it.
    constexpr double opened = 3, closing = 10.5, closed = 12.5;
    sb.staging().covers = {{{drape_l, drape_r}, {subtitle}, edge, {{0, 0}, {closed, 14}}}};
    sb.staging().captions = {{subtitle, 9}};
    const Picture& leg = sb.picture("leg");
    const double hips_y = 505 - (leg.point("foot").y - leg.point("hip").y);
    sb.staging().solids = {{{g.la, g.lb, g.torso, g.ua, g.fa, g.head, g.ub, g.fb}, g.la, leg.point("foot")}};

    return sb.build([&](Frame& f) {
        const double t = f.t;
        place_scenery(f, stage);
        const double open = smooth(t, 0, opened) - smooth(t, closing, closed);
        // Closed, the halves meet and overlap in the middle; open, a strip of each stays in view.
        const double left_x = lerp(drape_w - 5, 70 - drape_w, open), right_x = lerp(frame_width - drape_w + 5, frame_width - 70 + drape_w, open);
        f.place(drape_l, {left_x, 0}, 0, "top");
        f.place(drape_r, {right_x, 0}, 0, "top");
        // What the closing curtain covers whole is not drawn: the stage once it is shut, and each
        // letter as soon as a curtain half reaches past it (the inner edges wave 8 px each way).
        const bool hidden_stage = t >= closed;
        auto covered = [&](double x, double half) { return x + half < left_x + drape_w - 10 || x - half > right_x - drape_w + 10; };

        // The letters drop in one by one from 3.2 s, turning, land with a bounce and from 8 s hop
        // on the beat one after another. Upright they cost the show a plain copy each.
        for (std::size_t k = 0; k < letters.size(); ++k) {
            const double land = 4.2 + 0.7 * k;
            const double drop = smooth(t, land - 1.0, land);
            const double settle = std::exp(-3.0 * std::max(0.0, t - land)) * std::sin(6 * pi * std::max(0.0, t - land));
            const Vec2 home{400 + (k - 2.0) * 86, 185};
            const double hop_up = 10 * hop(t - 8, 2 * beat, 0.1 * k) * smooth(t, 8, 9);
            const Vec2 at{home.x, lerp(-120, home.y, drop) - 24 * settle * (t > land) - hop_up};
            const double turn = (k % 2 ? 128 : -128) * (1 - drop);
            f.place(letters[k], at, turn, "base");
            f.hide(letters[k], t < land - 1.1 || hidden_stage || (t > closing && covered(home.x, 44)));
        }
        // "the end" pops up under the title once she holds the flowers, and stays on the curtain.
        const double pop = std::exp(-4.0 * std::max(0.0, t - 9)) * std::cos(5 * pi * std::max(0.0, t - 9));
        f.place(subtitle, {400, 222 - 14 * pop}, 0);
        f.hide(subtitle, t < 9);

        // The grandma walks in from the wings, waves, is thrown flowers at 8 s and bows twice;
        // her feet stay on the boards.
        const double walk_in = smooth(t, 3, 6.5);
        const double catch_at = smooth(t, 8.2, 8.8);
        const double bow = hop(t - 9, 2.0) * smooth(t, 9, 9.5);
        PersonPose pose;
        const double step = std::sin(2 * pi * (t - 3) / 1.2) * (1 - smooth(t, 6, 6.6)) * (t > 3);
        pose.lean = 4 * step + 16 * bow;
        pose.head = 4 * f.wave(2.4) + 14 * bow;
        pose.la = 12 * step;
        pose.lb = -12 * step;
        pose.ua = 30 + 30 * bow + (1 - catch_at) * smooth(t, 6.4, 7) * (60 + 20 * wave(t - 6.4, 2 * beat));
        pose.fa = -10 + (1 - catch_at) * smooth(t, 6.4, 7) * 20;
        pose.ub = -20 - 48 * catch_at + 24 * bow;
        pose.fb = -30 * catch_at;
        const Vec2 hips{lerp(880, 400, walk_in), hips_y - 3 * std::fabs(step)};
        pose_person(f, g, hips, pose);
        for (int slot : {g.la, g.lb, g.torso, g.ua, g.fa, g.head, g.ub, g.fb}) f.hide(slot, hidden_stage);
        // The flowers fly up from the audience, turning, and from 8.8 s she holds them up.
        const double fly = smooth(t, 7.0, 8.8);
        const Vec2 at = lerp(Vec2{180, 660}, f.where(g.fb, "hand"), fly) + Vec2{0, -160 * std::sin(pi * fly)};
        f.place(flowers, at, lerp(-400, -20, fly), "stems");
        f.hide(flowers, t < 6.9 || hidden_stage);
    });
}

Scene scene_roruve(const SceneSlot& slot)
{
    enum { skin, hair, dress, shawl, stockings, shoes, moon, gold, ice, cloud, rod, blush };
    const ScenePalette pal = make_palette({{236, 190, 166}, {238, 238, 246}, {228, 118, 168}, {170, 150, 232},
                                           {150, 150, 172}, {110, 50, 90}, {248, 236, 172}, {255, 218, 80},
                                           {140, 220, 255}, {92, 104, 170}, {150, 100, 60}, {240, 130, 150}},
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
    Layers crescent{{subtract(circle({0, 0}, 120), circle({0, -48}, 118)), moon_m}};
    for (int k = 0; k < 4; ++k)
        crescent.push_back({intersect(circle(rotate_units({0, 100}, -30.0 + 20 * k), 7.0 + 2 * (k % 2)),
                                      subtract(circle({0, 0}, 116), circle({0, -48}, 122))),
                            no_outline(mat(moon, ramp_mid - 2))});
    sb.picture("moon", picture_of(crescent, {{"seat", {0, 80}}, {"centre", {0, 0}}}));
    Material cloud_m = mat(cloud, ramp_mid);
    cloud_m.light = 2;
    sb.picture("cloud", picture_of({{unite({circle({-40, 6}, 22), circle({-10, -8}, 30), circle({26, 0}, 24), rounded_box({0, 16}, {62, 10}, 8)}),
                                     cloud_m}}));
    sb.picture("star", draw_star(gold, 16));
    sb.picture("star2", draw_star(ice, 11, 4));
    Layers shooting{{polygon({{0, -5}, {-150, -1}, {-150, 1}, {0, 5}}, 0), flat(ramp_index(ice, ramp_mid + 3), -1)}};
    shooting.push_back({polygon({{0, -3}, {-90, -1}, {-90, 1}, {0, 3}}, 0), flat(white, -1)});
    sb.picture("shooting", picture_of(shooting, {{"head", {0, 0}}}));
    sb.picture("rod", picture_of({{capsule({0, 0}, {0, -150}, 3.5, 2), mat(rod)}, {circle({0, -20}, 7), mat(rod, ramp_mid - 3)}},
                                 {{"grip", {0, -4}}, {"tip", {0, -150}}}));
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
    for (int k = 0; k < 5; ++k) stars.push_back(sb.object(k % 2 ? "star2" : "star"));
    const int shoot = sb.object("shooting");
    const int cloud_a = sb.object("cloud");
    const int moon_slot = sb.object("moon");
    PersonLook granny;
    granny.head = HeadKind::granny_scarf;
    granny.skin = skin;
    granny.hair = hair;
    granny.dress = dress;
    granny.trim = shawl;
    granny.legs = stockings;
    granny.shoes = shoes;
    granny.cheeks = blush;
    granny.pattern = 1;
    granny.look = 0.5;
    granny.smile_open = true;
    granny.scale = 0.95;
    Person g = add_person(sb, "", granny);
    const int rod_slot = sb.object("rod");
    const int line = sb.object("catch");
    hold(sb, g, rod_slot, "grip", g.fb, "hand");
    hold(sb, g, line, "top", rod_slot, "tip");
    const int cloud_b = sb.object("cloud");

    const Vec2 spots[] = {{90, 90}, {200, 220}, {690, 80}, {560, 170}, {740, 300}};
    return sb.build([&](Frame& f) {
        const double t = f.t;
        place_scenery(f, night_land);
        for (std::size_t k = 0; k < stars.size(); ++k) {
            f.place(stars[k], spots[k], 40 * f.wave(5, 0.2 * k));
            f.hide(stars[k], (static_cast<int>(f.frame) + 3 * static_cast<int>(k)) % 9 == 0);
        }
        const double streak = smooth(t, 2, 3.3);
        f.place(shoot, lerp(Vec2{-60, 40}, Vec2{900, 260}, streak), 12);
        f.hide(shoot, t < 1.9 || t > 3.4);
        f.place(cloud_a, {160 + 10 * t, 470}, 0);
        f.place(cloud_b, {650 - 12 * t, 500}, 0);

        // The moon rocks like a cradle; she sits in it fishing, lifts her catch at 3 s and waves
        // goodbye with her free hand from 4 s.
        const double rock = 7 * f.wave(4.0);
        f.place(moon_slot, {400, 330}, rock, "centre");
        const double lift = smooth(t, 2.8, 3.8);
        const double bye = smooth(t, 3.9, 4.3);
        PersonPose pose;
        pose.lean = rock;
        pose.head = 5 * f.wave(3) - 8 * lift;
        pose.ub = -40 - 40 * lift + 6 * f.wave(2.2);
        pose.fb = -30 - 20 * lift;
        pose.ua = 20 + bye * (100 + 25 * wave(t - 4, 2 * beat));
        pose.fa = -10 + bye * 30 * hop(t - 4, 2 * beat);
        pose.la = -30 + 16 * f.wave(2.6);
        pose.lb = 30 + 16 * f.wave(2.6, 0.4);
        const double rod_abs = 52 - 22 * lift + 4 * f.wave(2.2);
        const double arm_b = pose.lean + pose.ub + pose.fb;
        pose.extra = {rod_abs - arm_b, -rod_abs - 6 * f.wave(1.8) * (1 - lift)};
        pose_person(f, g, f.where(moon_slot, "seat") + Vec2{0, -6}, pose);
    });
}
