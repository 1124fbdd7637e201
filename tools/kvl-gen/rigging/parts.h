// parts.h -- the jointed people of the show: their drawn pieces and how they are rigged and posed.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "painting/draw.h"
#include "rigging/scene.h"

enum class HeadKind { granny_bun, granny_scarf, chef, kid, helmet, curls };

// The look of one person; colours are ramp numbers of the scene's palette.
struct PersonLook {
    double scale = 1.0;
    HeadKind head = HeadKind::granny_bun;
    int skin = 0, hair = 1, dress = 2, trim = 3, legs = 4, shoes = 5;
    int cheeks = -1;          // ramp of the cheek blush, -1 for none
    int sleeve = -1;          // ramp of the sleeves, -1 for the dress colour
    int pattern = 0;          // on the dress: 0 plain, 1 dots, 2 stripes, 3 flowers
    bool apron = false;       // an apron in the trim colour
    bool glasses = false;
    bool scarf = false;       // a dotted neckerchief in the trim colour, knotted at the collar
    bool trousers = false;    // a short jacket over trouser legs instead of a long dress
    bool long_sleeves = false;
    bool knees = false;       // legs of two pieces, thigh and shin, that bend at the knee
    bool side_on = false;     // seen from the side: both legs hang from the middle of the hips
    double look = 0;          // where the eyes look, -1 (screen left) to 1 (screen right)
    bool smile_open = false;
};

// The slots of a person and its figure. Pieces are added torso first, then head, arm a (screen
// left: upper, fore), arm b, leg a, leg b, then with knees shin a and shin b (la and lb are then
// the thighs); props joined later follow in the order added.
struct Person {
    int figure = -1;
    int torso = 0, head = 0, ua = 0, fa = 0, ub = 0, fb = 0, la = 0, lb = 0;
    int sa = 0, sb = 0;      // shins, 0 without knees
    int extra_pieces = 0;
};

// Turns in 1/256 of a turn. Arms and the head turn relative to the torso; legs (thighs) are given
// as their turn on the screen (0 = straight down) whatever the torso does, shins relative to
// their thigh.
struct PersonPose {
    double lean = 0, head = 0, ua = 0, fa = 0, ub = 0, fb = 0, la = 0, lb = 0, ka = 0, kb = 0;
    std::vector<double> extra;   // props, relative to their parent piece
};

// A piece of another figure a person rides on: her torso's "hips" hang from that piece's anchor
// and her pieces join that figure, so its root carries her (a rider on her bicycle).
struct Mount {
    int figure = -1;
    int slot = 0;
    std::string anchor;
};

// How a person's pieces are layered among the scene's other objects.
struct Layering {
    bool arm_a_behind = false;       // arm a before everything else of the person
    bool leg_b_over_torso = false;   // leg b after the torso, as a rider's near leg over her skirt
    std::function<void()> between;  // adds objects that go between leg a and the rest
    const Mount* mount = nullptr;    // read after `between`, which may make the figure she rides on
};

// Draws the pieces as pictures named tag + "torso", "head", "uarm", "farm" and "leg" (with knees
// "thigh" and "shin") and adds the objects in drawing order: leg a, whatever `between` adds, leg
// b, torso, arm a, head, arm b, changed as the layering says. The torso's pivot is the middle of
// the hips; the legs' pictures carry "hip" and "foot" (the ball of the foot).
Person add_person(SceneBuilder& sb, const std::string& tag, const PersonLook& look, const Layering& layering);
Person add_person(SceneBuilder& sb, const std::string& tag, const PersonLook& look, bool arm_a_behind = false);

// A limb's turns that bring its end to a point: rig_reach (rig/rig.h).
// Joins a prop (an object already added) to a piece of the person at that piece's anchor.
void hold(SceneBuilder& sb, Person& person, int prop_slot, const std::string& prop_point, int piece_slot,
          const std::string& anchor);
void pose_person(Frame& f, const Person& person, Vec2 hips, const PersonPose& pose);
// The turns of a person's pieces as Frame::pose takes them, torso first: the torso's turn relative
// to the piece she hangs from (turned by parent_turn; 0 for a figure of her own), the rest as
// pose_person gives them. A mounted person's follow the turns of the figure's earlier pieces.
std::vector<double> person_angles(const Person& person, const PersonPose& pose, double parent_turn = 0);

// Single pictures that scenes share.
Picture draw_star(int ramp, double r, int points = 5);
Picture draw_ball(int ramp, double r, int stripe_ramp);
Picture draw_text(const std::string& text, double pitch, double radius, Material m);
// The layers painted in order on a canvas just big enough, with the named points; scale enlarges
// shapes and points (not outline widths).
Picture picture_of(const std::vector<std::pair<Shape, Material>>& layers,
                   const std::vector<std::pair<std::string, Vec2>>& points = {}, double scale = 1.0);
