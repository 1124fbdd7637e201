// baba2.cpp -- a grandma knits by the fire while the cat chases the yarn.
#include <cmath>
#include <vector>

#include "painting/scenery.h"
#include "rigging/motion.h"
#include "rigging/parts.h"
#include "scenes/shared.h"

namespace {

Picture draw_fireplace(int brick, int stone, int soot)
{
    Layers L;
    L.push_back({rounded_box({0, 0}, {110, 95}, 6), mat(brick)});
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 5; ++i) {
            // Bricks sit on a 44-pixel pitch, and every other row is shifted by 22 so the joints
            // alternate. The shade steps -1, 0 or +1 with (i + j) % 3.
            const double x = -88 + 44.0 * i + (j % 2) * 22, y = -80 + 26.0 * j;
            // Each brick is clipped to a box slightly inside the wall, so no brick spills past the
            // edge.
            L.push_back({intersect(rounded_box({x, y}, {19, 10}, 2), rounded_box({0, 0}, {106, 91}, 5)),
                         no_outline(mat(brick, ramp_mid + (i + j) % 3 - 1))});
        }
    // The fire opening is a box joined to a circle, which gives it an arched top. It is painted
    // flat in the darkest soot.
    L.push_back({unite(rounded_box({0, 40}, {62, 55}, 2), circle({0, -10}, 62)), flat(ramp_index(soot, 1), ink)});
    L.push_back({rounded_box({0, -100}, {125, 12}, 4), mat(stone)});
    L.push_back({rounded_box({0, 96}, {120, 8}, 3), mat(stone, ramp_mid - 1)});
    // The "hearth" point is what stamp lines up with the floor spot chosen in scene_baba2.
    return picture_of(L, {{"hearth", {0, 88}}});
}

Picture draw_flame(int outer, int inner, double size)
{
    Layers L;
    // The flame is a circle joined to a triangle that tapers up to 70 * size. The inner core is a
    // smaller copy of the same shape, one shade brighter.
    L.push_back({unite(circle({0, 0}, 22 * size), polygon({{-21 * size, -4 * size}, {0, -70 * size}, {21 * size, -4 * size}}, 0)),
                 mat(outer, ramp_mid + 1)});
    L.push_back({unite(circle({0, 4 * size}, 12 * size), polygon({{-11 * size, 2 * size}, {2 * size, -36 * size}, {11 * size, 2 * size}}, 0)),
                 no_outline(mat(inner, ramp_mid + 3))});
    // "base" sits 20 * size below the centre, near the bottom of the circle, so placing the flame
    // by it stands the flame on its spot.
    return picture_of(L, {{"base", {0, 20 * size}}});
}

Picture draw_rocker(int wood)
{
    Layers L;
    L.push_back({rounded_box({0, -60}, {58, 80}, 22), mat(wood, ramp_mid - 1)});
    for (int k = -2; k <= 2; ++k) L.push_back({rounded_box({k * 20.0, -52}, {4, 60}, 2), mat(wood, ramp_mid - 3)});
    L.push_back({rounded_box({0, 28}, {66, 9}, 4), mat(wood)});
    for (int side = -1; side <= 1; side += 2) L.push_back({capsule({side * 52.0, 30}, {side * 56.0, 88}, 6), mat(wood)});
    std::vector<Vec2> runner;
    for (int k = 0; k <= 12; ++k) {
        // The runner arc spans angles 0.33 to 0.67 of pi. At k = 6 the angle is pi/2, which gives
        // y = -100 + 192 = 92 at x = 0. That is the arc's lowest point and is exactly "base", so
        // turning the chair about "base" rocks it on the runner.
        const double a = pi * (0.33 + 0.34 * k / 12.0);
        runner.push_back({std::cos(a) * 190, -100 + std::sin(a) * 192});
    }
    L.push_back({stroke(runner, 6), mat(wood, ramp_mid + 1)});
    return picture_of(L, {{"base", {0, 92}}, {"seat", {0, 24}}}, 1.08);
}

struct Cat {
    int figure, body, head, tail, front, back;
};

Cat add_cat(SceneBuilder& sb, int fur, int eye, int nose, bool face_left)
{
    // Each picture is mirrored only when face_left is set.
    auto facing = [&](const Picture& p) { return face_left ? mirror_x(p) : p; };
    Layers body{{ellipse({0, 0}, 46, 24), mat(fur)}};
    // Four dark stripes are clipped to an ellipse just inside the body.
    for (int k = 0; k < 4; ++k)
        body.push_back({intersect(rounded_box({-24.0 + 14 * k, -12}, {3, 12}, 2), ellipse({0, 0}, 44, 22)),
                        no_outline(mat(fur, ramp_mid - 3))});
    sb.picture("catbody", facing(picture_of(body, {{"centre", {0, 0}}, {"neck", {34, -12}}, {"tail", {-42, -6}},
                                            {"front", {26, 12}}, {"back", {-26, 12}}})));
    Layers head{{polygon({{-18, -10}, {-14, -34}, {-2, -16}}, 2), mat(fur)},
                {polygon({{18, -10}, {14, -34}, {2, -16}}, 2), mat(fur)},
                {circle({0, 0}, 20), mat(fur, ramp_mid + 1)}};
    // Each side gets an eye, a slit pupil and two whiskers.
    for (int side = -1; side <= 1; side += 2) {
        head.push_back({ellipse({side * 8.0, -3}, 4.5, 6), flat(ramp_index(eye, ramp_mid + 2), ink)});
        head.push_back({ellipse({side * 8.0, -3}, 1.5, 5), flat(ink)});
        head.push_back({capsule({side * 8.0, 8}, {side * 24.0, 5}, 0.8), flat(grey_index(11))});
        head.push_back({capsule({side * 8.0, 10}, {side * 24.0, 12}, 0.8), flat(grey_index(11))});
    }
    head.push_back({polygon({{-3, 4}, {3, 4}, {0, 8}}, 1), flat(ramp_index(nose, ramp_mid + 1), ink)});
    sb.picture("cathead", facing(picture_of(head, {{"neck", {-6, 16}}})));
    sb.picture("cattail", facing(picture_of({{stroke({{0, 0}, {-14, -8}, {-22, -26}, {-16, -44}, {-6, -50}}, 5.5), mat(fur, ramp_mid - 1)}},
                                     {{"base", {0, 0}}})));
    sb.picture("catleg", facing(picture_of({{unite(capsule({0, 0}, {0, 24}, 7, 6), ellipse({3, 26}, 9, 6)), mat(fur, ramp_mid - 1)}},
                                    {{"top", {0, 0}}})));
    Cat c{};
    // Objects are added in the order back leg, tail, body, front leg, head. Since objects draw in
    // the order added, the back leg and tail sit behind the body and the front leg and head sit
    // over it. Both legs share the one "catleg" picture.
    c.back = sb.object("catleg");
    c.tail = sb.object("cattail");
    c.body = sb.object("catbody");
    c.front = sb.object("catleg");
    c.head = sb.object("cathead");
    // The figure hangs from the body's "centre". Each joint pins a part's named point to a point
    // on the body.
    c.figure = sb.figure("cat", c.body, "centre");
    sb.joint(c.figure, c.head, "neck", c.body, "neck");
    sb.joint(c.figure, c.tail, "base", c.body, "tail");
    sb.joint(c.figure, c.front, "top", c.body, "front");
    sb.joint(c.figure, c.back, "top", c.body, "back");
    return c;
}

}  // namespace

Scene scene_baba2(const SceneSlot& slot)
{
    // The cat reaches for the ball to and fro, once every four seconds from 11.5 s.
    auto bat_reach = [](double t) { return smooth(t, 11.5, 12.2) * wave(t - 11.5, 4.0); };
    // The enum indexes the colours passed to make_palette, so the two must stay in the same order.
    enum { skin, hair, dress, shawl, stockings, shoes, wood, fire, flame, brick, ginger, yarn, stone, blush, eyes };
    const ScenePalette pal = make_palette({grandma_colours.skin, grandma_colours.hair, grandma_colours.dress,
                                           grandma_colours.scarf, grandma_colours.stockings, grandma_colours.shoes,
                                           {150, 72, 42}, {255, 120, 30}, {255, 225, 90}, {172, 72, 60},
                                           {238, 140, 50}, {240, 80, 145}, {140, 128, 125}, grandma_colours.blush,
                                           {120, 210, 90}},
                                          {40, 16, 24}, {128, 84, 80});
    SceneBuilder sb(slot, pal);
    sb.staging().setting = Setting::room;

    // The sitting room at dusk: wallpaper, floorboards, a rug under the rocker, and the
    // fireplace, all still.
    constexpr int floor_top = 520;
    Canvas room = scenery_canvas();
    Layers walls;
    // The floor band runs from floor_top to 604, which gives a centre of (520 + 604) / 2 = 562 and
    // a half-height of 42.
    walls.push_back({rounded_box({400, (floor_top + 604) / 2.0}, {410, (604 - floor_top) / 2.0}, 0), no_outline(mat(wood, ramp_mid - 4))});
    // Five board seams run 18 pixels apart, from 528 down to 600.
    for (int k = 0; k < 5; ++k) walls.push_back({rounded_box({400, floor_top + 8 + 18.0 * k}, {410, 0.8}, 0), flat(ramp_index(wood, 2))});
    walls.push_back({rounded_box({400, floor_top + 2.0}, {410, 5}, 1), mat(wood, ramp_mid - 1)});
    walls.push_back({ellipse({420, 584}, 190, 22), mat(yarn, ramp_mid - 3)});
    walls.push_back({ellipse({420, 584}, 160, 15), no_outline(mat(shawl, ramp_mid - 2))});
    paint_layers(room, walls);
    // The fireplace never moves, so it is painted into the scenery. The flame does move, so it
    // stays a separate object, placed at the same x of 150.
    stamp(room, draw_fireplace(brick, stone, fire), {150, 566}, "hearth");
    sb.picture("flame", draw_flame(fire, flame, 1.0));
    sb.picture("rocker", draw_rocker(wood));
    sb.picture("needle", picture_of({{capsule({0, -46}, {0, 30}, 2.2, 1.4), flat(grey_index(10), ink)},
                                     {circle({0, -48}, 4.5), mat(yarn, ramp_mid - 2)}},
                                    {{"grip", {0, 0}}}));
    sb.picture("yarn", draw_ball(yarn, 17, yarn));
    Layers frame_pic{{rounded_box({0, 0}, {44, 54}, 4), mat(shawl, ramp_mid - 1)},
                     {rounded_box({0, 0}, {34, 44}, 2), no_outline(mat(dress, ramp_mid + 3))},
                     {ellipse({0, -6}, 14, 17), mat(skin)},
                     {intersect(ellipse({0, -12}, 16, 14), rounded_box({0, -20}, {20, 8}, 0)), mat(hair, ramp_mid - 3)},
                     {polygon({{-22, 44}, {0, 18}, {22, 44}}, 2), mat(dress, ramp_mid - 2)}};
    sb.picture("portrait", picture_of(frame_pic));

    // The scenery objects are added before everything else so that every later object draws over
    // them.
    const std::vector<int> parlour = add_scenery(sb, "room", cut_scenery(room));
    const int portrait = sb.object("portrait");
    const int flame_a = sb.object("flame");
    const int chair = sb.object("rocker");

    PersonLook granny = grandma_look({skin, hair, dress, shawl, stockings, shoes, blush}, 1.4);
    granny.long_sleeves = true;
    granny.look = 0.3;
    Person g = add_person(sb, "", granny);
    const int needle_a = sb.object("needle");
    const int needle_b = sb.object("needle");
    hold(sb, g, needle_a, "grip", g.fa, "hand");
    hold(sb, g, needle_b, "grip", g.fb, "hand");
    const int ball = sb.object("yarn");
    // The cat is added last, so it draws over the grandma and the ball.
    Cat cat = add_cat(sb, ginger, eyes, yarn, true);

    return sb.build([&](Frame& f) {
        const double t = f.t;
        const double end = smooth(t, 16, 16.6);   // the last two seconds: the pounce
        place_scenery(f, parlour);
        // The portrait jumps on its nail at the pounce and the flame flickers up and down, neither
        // turning, so each costs the show a plain copy.
        f.place(portrait, {690, 130 - end * 8 * hop(t - 16, 2 * beat)}, 0);
        // The flicker period shortens from 2.9 to 4 / 12.5 = 0.32 at the pounce.
        const double flicker = (1 - end) * f.wave(2.9) + end * f.wave(4.0 / 12.5);
        f.place(flame_a, {150, 550 + 3 * flicker}, 0, "base");

        const double rock = 7 * f.wave(4.4) * (1 - end) + end * 14 * wave(t - 16, 4 * beat);
        f.place(chair, {390, 584}, rock, "base");
        // The seat is read after the chair is placed, so the grandma rides the rocking. Reading it
        // first would leave her behind by a frame.
        const Vec2 seat = f.where(chair, "seat");

        // She knits a stitch a beat, both needles meeting in front, and every other bar looks up
        // from her work at the cat; at the pounce she throws her hands up
        // beside her head.
        const double knit = f.wave(2 * beat);
        const double glance = (1 - end) * smooth(f.wave(8 * beat), 0.3, 0.9);
        PersonPose pose;
        pose.lean = rock;
        pose.head = 4 * f.wave(5.3) - 12 * glance + end * 10;
        // Arm a and arm b take mirrored values. At the pounce, the end term adds 130 and 72 with
        // opposite signs to each side, which throws both hands up.
        pose.ua = -30 - 4 * knit + end * 130;
        pose.fa = -62 + 8 * knit + end * 72;
        pose.ub = 30 - 4 * knit - end * 130;
        pose.fb = 62 + 8 * knit - end * 72;
        pose.la = rock * 0.3 - 6;
        pose.lb = rock * 0.3 + 6;
        const double arm_a = pose.lean + pose.ua + pose.fa, arm_b = pose.lean + pose.ub + pose.fb;
        // Subtracting each arm's summed lean and joint angles holds the needles near +26 and -26
        // on screen however the arms move, so they stay crossed in front. Knit then tips both
        // needles together.
        pose.extra = {-arm_a + 26 + 10 * knit, -arm_b - 26 + 10 * knit};
        // Her hips sit 4 pixels above the seat point.
        pose_person(f, g, seat + Vec2{0, -4}, pose);

        // The yarn ball sits by her feet, rolls off to the right (7-11 s), is batted to and fro
        // by the cat and finally flies when the cat pounces.
        const double roll_x = curve({{0, 480}, {6.5, 485}, {11, 610}, {13.5, 560}, {16, 615}}, t);
        const double fly = smooth(t, 16.1, 17.9);
        // Till it rolls away, each stitch tugs the yarn and the ball twitches toward her.
        const double tug = 5 * f.hop(2 * beat) * (1 - smooth(t, 6.5, 7));
        // Over the flight the ball moves 190 to the left and drops from 560 to 470. Halfway
        // through it is lifted a further 200, reaching y = 515 - 200 = 315.
        const Vec2 ball_at{roll_x - tug - 190 * fly, lerp(560, 470, fly) - 200 * std::sin(pi * fly) - tug};
        // Rolling turns it by its travel over its circumference (radius 17: 107 px a turn).
        f.place(ball, ball_at, (roll_x - tug - 480) / 107.0 * 256 + 512 * fly);

        const double creep = smooth(t, 6.5, 11.5);
        const double pounce = smooth(t, 16.2, 17.6);
        // Before the creep, the cat paces 20 pixels to and fro while sliding from 720 toward 680.
        // Only the reaching half of the bat pulls it 30 pixels toward the ball.
        Vec2 body{lerp(720, 680, creep) + 20 * (1 - creep) * f.wave(8) - 30 * std::max(0.0, bat_reach(t)), 526};
        // The pounce carries the cat 120 pixels to the left along an arch that peaks 150 pixels up
        // halfway through.
        body.y -= 150 * std::sin(pi * pounce);
        body.x -= 120 * pounce;
        const double bat = bat_reach(t) * (1 - end);
        const double tail = 24 * f.wave(3.2) * (1 - end) + end * 30 * f.wave(6 * 1.0 / 12.5);
        // The legs step only while the creep is under way, strictly between 0 and 1, so they rest
        // before and after it.
        const double step = creep > 0 && creep < 1 ? 14 * f.wave(3.0) : 0;
        // The first value turns the whole figure. It loses a full turn of 256 over the pounce and
        // gains it back from 17 to 17.9 s, so the cat ends upright. The rest follow the joints in
        // the order they were added: head, tail, front leg, back leg.
        f.pose(cat.figure, body,
               {-40 * std::sin(pi * pounce) - 256 * pounce + 256 * smooth(t, 17.0, 17.9), 6 * f.wave(5) - 10 * creep,
                tail, 30 - step - 50 * std::max(0.0, bat) + 40 * std::sin(pi * pounce), 10 + step - 30 * std::sin(pi * pounce)});
    });
}
