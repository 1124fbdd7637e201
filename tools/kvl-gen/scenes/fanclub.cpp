// fanclub.cpp -- the title: "Kovalin" flies in letter by letter.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "painting/font.h"
#include "rigging/motion.h"
#include "rigging/parts.h"
#include "scenes/shared.h"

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
