// konec.cpp -- the end: "KONEC", a bow and the curtain.
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "painting/font.h"
#include "painting/scenery.h"
#include "rigging/motion.h"
#include "rigging/parts.h"
#include "scenes/shared.h"

namespace {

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
    const ScenePalette pal = make_palette({{178, 20, 42}, {242, 192, 62}, grandma_colours.skin, grandma_colours.hair,
                                           grandma_colours.dress, grandma_colours.scarf, grandma_colours.stockings,
                                           grandma_colours.shoes, grandma_colours.blush, {236, 50, 90},
                                           {60, 160, 70}, {255, 244, 190}, {246, 236, 210}, {168, 102, 58}},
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

    PersonLook star = grandma_look({skin, hair, dress, trim, stockings, shoes, blush}, 1.2);
    Person g = add_person(sb, "", star);
    const int flowers = sb.object("flowers");
    // "the end" belongs to the stage with the title: the closing curtain goes over both.
    Material sub = mat(paper, ramp_mid + 2);
    sub.outline_width = 2.5;
    sb.picture("theend", picture_of({{text_shape("the end", {0, 0}, 5.5, 2.8), sub}}));
    const int subtitle = sb.object("theend");
    const int drape_l = sb.object("drapel");
    const int drape_r = sb.object("draper");

    // 0-3 s: the curtain opens; 10.5-12.5 s: it closes again over the stage, the title and the
    // caption, and the stage fades out behind it.
    constexpr double opened = 3, closing = 10.5, closed = 12.5;
    sb.staging().covers = {{{drape_l, drape_r}, {}, edge, {{0, 0}, {closed, 14}}}};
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
        // "the end" pops up under the title once she holds the flowers, until the curtain has
        // closed over it.
        const double pop = std::exp(-4.0 * std::max(0.0, t - 9)) * std::cos(5 * pi * std::max(0.0, t - 9));
        f.place(subtitle, {400, 222 - 14 * pop}, 0);
        f.hide(subtitle, t < 9 || hidden_stage || (t > closing && covered(400, 140)));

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
