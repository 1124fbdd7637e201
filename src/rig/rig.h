// rig.h -- jointed figures of cut-out pieces and keyed curves: where each piece of a posed figure
// lands, as the .ani key that draws it, and the value of a keyed curve at any time. The figure
// text's compiler poses figures through it; the generator's figures follow the same model.
//
// The conventions, here and nowhere else:
// - A point is in pixels, x to the right and y down: on the 800x600 frame, or on a picture (its
//   top-left corner at (0, 0), pixel i covering [i, i + 1)).
// - A turn is in the show's unit, 256 to a full turn, positive clockwise on the screen; texts
//   people write give degrees (rig_units_from_degrees).
// - A piece is drawn as the .ani key says (anim/animation.h): the picture sits centred in its
//   square of side animation_square_side(width, height), at ((side - width) / 2, (side - height)
//   / 2) in whole pixels; the key places the square's top-left corner at (x, y) and turns the
//   square by angle about its centre, which the show's turn puts at pixel side / 2 of the square,
//   the continuous point side / 2 + 0.5 (whole-pixel division).
#pragma once
#include <vector>

struct RigPoint {
    double x = 0, y = 0;
};

// The turn units of one degree, and of a full turn.
constexpr double rig_units_per_turn = 256.0;
constexpr double rig_units_from_degrees(double degrees) { return degrees * (rig_units_per_turn / 360.0); }

// v turned by `units` (clockwise on the screen for positive units, y pointing down).
RigPoint rig_rotate(RigPoint v, double units);

// The size of a piece's picture, in pixels.
struct RigPicture {
    int width = 0, height = 0;
};

// The values of an .ani key for one piece: its square's top-left corner and its turn.
struct RigPlacement {
    double x = 0, y = 0, angle = 0;
};

// The key that puts the picture point `at` on the screen point `world`, the picture turned by
// `angle` about that point.
RigPlacement rig_place(RigPicture picture, RigPoint world, double angle, RigPoint at);

// Where the picture point `point` lands on the screen when the picture is placed as `placed`.
// rig_screen_point(p, rig_place(p, w, a, at), at) is w, up to rounding.
RigPoint rig_screen_point(RigPicture picture, const RigPlacement& placed, RigPoint point);

// One piece of a figure. Pieces are listed root first, each after its parent.
struct RigPiece {
    RigPicture picture;
    int        parent = -1;   // index of an earlier piece; -1 for the root, which is piece 0
    RigPoint   pivot;         // own picture point that sits on the joint (the root's: on the figure's position)
    RigPoint   anchor;        // the parent's picture point it joins at; unused for the root
};

// Poses a figure: the root's pivot at `root`, the root turned by angles[0] on the screen, and
// every further piece k turned by angles[k] relative to its parent, its pivot on its parent's
// anchor. out receives one placement per piece. pieces and angles hold the same count.
void rig_pose(const std::vector<RigPiece>& pieces, RigPoint root, const std::vector<double>& angles,
              std::vector<RigPlacement>* out);

// The turns that bring the end of a two-piece limb (an arm, a leg) to `target`: `upper` and
// `lower` run from the root joint to the middle joint and from there to the end, as the pieces'
// pictures lie unturned. upper is the upper piece's turn on the screen, lower the lower piece's
// turn relative to it. `bend` (+1 or -1) picks on which side of the line from root to target the
// middle joint goes; a target out of reach is met as nearly as the limb allows.
struct RigLimbTurns {
    double upper = 0, lower = 0;
};
RigLimbTurns rig_reach(RigPoint root, RigPoint target, RigPoint upper, RigPoint lower, int bend);

// How a value goes from one key to the next.
enum class RigCurve {
    hold,          // stays at the key's value until the next key (a step)
    linear,        // at a steady speed
    ease_in,       // starts slowly, arrives at speed: u^2
    ease_out,      // leaves at speed, arrives slowly: 1 - (1 - u)^2 (the rise of a thrown ball)
    ease_in_out,   // slow at both ends: 2u^2 up to the middle, 1 - 2(1 - u)^2 after it
    smooth,        // through the keys without a corner: a cubic whose slope at each key is that of
                   // the line through its neighbouring keys (a Catmull-Rom spline on the keys'
                   // times), at a track's first and last key the slope of the segment there
};

// A key of one value: at `time` the value is `value`; curve shapes the segment to the next key.
struct RigKey {
    double   time = 0;
    double   value = 0;
    RigCurve curve = RigCurve::linear;
};

// The fraction of the way from one key to the next at fraction u (0 to 1) of the time between
// them, for every curve but smooth, which needs the neighbouring keys.
double rig_ease(RigCurve curve, double u);

// The value of a track (keys in strictly ascending time, at least one) at `time`: the first key's
// value before it, the last key's after it, and between two keys their segment's curve. At a
// key's time the value is exactly the key's, and between two keys of one value (but on a smooth
// segment) exactly that value, to the sign of a zero.
double rig_track_value(const std::vector<RigKey>& keys, double time);
