// baba3.cpp -- a grandma dances under the disco ball.
#include <cmath>
#include <vector>

#include "painting/scenery.h"
#include "rigging/motion.h"
#include "rigging/parts.h"
#include "scenes/shared.h"

namespace {

Picture draw_note(int ramp)
{
    Layers L{{ellipse({0, 0}, 11, 8), mat(ramp)}, {capsule({9, -2}, {9, -46}, 2.5), mat(ramp)},
             {polygon({{9, -46}, {26, -34}, {24, -26}, {9, -34}}, 1.5), mat(ramp)}};
    return picture_of(L);
}

}  // namespace

Scene scene_baba3(const SceneSlot& slot)
{
    enum { skin, hair, dress, pink, tights, shoes, silver, cyan, magenta, red, green, blue, yellow, blush, note };
    const ScenePalette pal = make_palette({grandma_colours.skin, grandma_colours.hair, grandma_colours.dress,
                                           grandma_colours.scarf, grandma_colours.stockings, grandma_colours.shoes,
                                           {175, 182, 200}, {70, 226, 255}, {250, 72, 222}, {240, 60, 60},
                                           {60, 222, 100}, {70, 110, 255}, {255, 232, 60}, grandma_colours.blush,
                                           {222, 200, 255}},
                                          {30, 8, 44}, {46, 20, 72});
    SceneBuilder sb(slot, pal);
    sb.staging().setting = Setting::room;

    // The dance hall: a dark violet wall and a dance floor of dark squares, in which the coloured
    // tiles light up.
    constexpr int floor_top = 548;
    Canvas hall = scenery_canvas();
    paint_gradient(hall, 470, floor_top, magenta, 1, 3, true);
    Layers dance_floor{{rounded_box({400, (floor_top + 604) / 2.0}, {410, (604 - floor_top) / 2.0}, 0), no_outline(mat(blue, 2))}};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 14; ++i)
            dance_floor.push_back({rounded_box({400 + (i - 6.5) * 61 + (j ? 30.5 : 0), floor_top + 14 + 28.0 * j}, {28, 12}, 3),
                                   no_outline(mat(blue, 4 - j))});
    dance_floor.push_back({rounded_box({400, floor_top + 1.0}, {410, 2}, 0), flat(ramp_index(magenta, 5))});
    paint_layers(hall, dance_floor);
    const std::vector<int> floor_tiles = add_scenery(sb, "hall", cut_scenery(hall));

    Layers ball;
    Material ball_m = mat(silver);
    ball_m.light = 4;
    ball.push_back({circle({0, 0}, 44), ball_m});
    for (int j = -3; j <= 3; ++j)
        for (int i = -4; i <= 4; ++i) {
            const Vec2 p{i * 11.0 + (j % 2) * 5.5, j * 11.0};
            if (length(p) > 38) continue;
            const int shade = ramp_mid + static_cast<int>(3 * std::sin(i * 1.7 + j * 2.3));
            ball.push_back({rounded_box(p, {4.2, 4.2}, 1), no_outline(mat((i + j) % 4 ? silver : cyan, shade))});
        }
    sb.picture("mirrorbal", picture_of(ball));
    for (int k = 0; k < 2; ++k) {
        // Light falls as a fan of thin rays, so the dancer shows between them.
        const int ramp = k ? magenta : cyan;
        Layers rays{{rounded_box({0, 0}, {16, 12}, 4), mat(silver, ramp_mid - 1)}};
        for (int r = -3; r <= 3; ++r)
            rays.push_back({capsule({r * 2.0, 10}, {r * 18.0, 250}, 1.0, 3.2), flat(ramp_index(ramp, ramp_mid + 3 - std::abs(r)))});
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
    for (int k = 0; k < 6; ++k) tiles.push_back(sb.object(tile_names[k % 4]));

    PersonLook granny = grandma_look({skin, hair, dress, pink, tights, shoes, blush}, 1.35);
    Person g = add_person(sb, "", granny);
    std::vector<int> notes = {sb.object("note"), sb.object("note")};

    return sb.build([&](Frame& f) {
        const double t = f.t;
        const double party = smooth(t, 14, 14.4);     // the last two seconds: jumping jacks
        place_scenery(f, floor_tiles);
        // The ball turns once in two bars and the lamps sweep once a bar, both on the show's clock.
        f.place(disco, {400, 70}, 256 * t / (8 * beat));
        f.place(beam_a, {40, 10}, -30 + 12 * f.wave(4 * beat), "lamp");
        f.place(beam_b, {760, 10}, 30 + 12 * f.wave(4 * beat, 0.5), "lamp");
        // The floor lights change on every beat (a frame of this scene begins on each beat): each
        // tile is dark one beat in three, its neighbours a beat apart, so the light runs along.
        const long beats = static_cast<long>(std::floor(t / beat + 1e-6));
        for (std::size_t k = 0; k < tiles.size(); ++k) {
            f.place(tiles[k], {400 + (k - 2.5) * 122, 574}, 0);
            f.hide(tiles[k], (beats + static_cast<long>(k)) % 3 == 0);
        }

        // Slow phase: a hip sway every 4.8 s, pointing up with one hand then the other.
        const double sway = f.wave(8 * beat);
        const double point_b = 0.5 + 0.5 * f.wave(16 * beat, 0.25);
        const double jack = hop(t - 14, 2 * beat);
        const double calm = 1 - party;
        PersonPose pose;
        pose.lean = calm * 10 * sway;
        pose.head = calm * -8 * sway + party * 8 * f.wave(2 * beat);
        // The jacks throw the arms up beside the head, the forearms bent outward, so neither
        // crosses her face.
        pose.ua = calm * lerp(110, 34, point_b) + party * (40 + 74 * jack);
        pose.fa = calm * lerp(10, -96, point_b) - party * 14 * jack;
        pose.ub = calm * lerp(-34, -106, point_b) - party * (40 + 74 * jack);
        pose.fb = calm * lerp(96, 0, point_b) + party * 14 * jack;
        pose.la = calm * (6 + 10 * f.wave(8 * beat, 0.25)) + party * (4 + 22 * jack);
        pose.lb = calm * (-6 + 10 * f.wave(8 * beat, 0.25)) - party * (4 + 22 * jack);
        const Vec2 hips{400 + calm * 50 * sway, 462 - calm * 8 * f.hop(2 * beat) - party * 40 * jack};
        pose_person(f, g, hips, pose);

        // Notes rise from her in turn, drifting and turning; each is hidden round its restart.
        for (std::size_t k = 0; k < notes.size(); ++k) {
            const double c = cycle(t / 6.0 + 0.5 * k);
            const double x = (k ? 560 : 240) + 40 * f.wave(5, 0.3 * k);
            f.place(notes[k], {x, 420 - 380 * c}, 60 * f.wave(8 * beat, 0.2 * k) + 128 * c * (k ? 1 : -1));
            f.hide(notes[k], t < 1 || f.jump_near([k](double when) {
                return static_cast<long>(std::floor(when / 6.0 + 0.5 * k));
            }));
        }
    });
}
