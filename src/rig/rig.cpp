// rig.cpp -- posing jointed figures into .ani keys, and keyed curves.
#include "rig/rig.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "anim/animation.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// Where the show turns a square of side s: the pixel-index centre s / 2, which in continuous
// pixel coordinates sits half a pixel further.
double turn_centre(int side) { return side / 2 + 0.5; }

RigPoint operator+(RigPoint a, RigPoint b) { return {a.x + b.x, a.y + b.y}; }
RigPoint operator-(RigPoint a, RigPoint b) { return {a.x - b.x, a.y - b.y}; }

// The picture's top-left corner in its square.
RigPoint square_offset(RigPicture p, int side)
{
    // Integer division first: side 11 and width 8 give an offset of 1, not 1.5, matching the
    // whole-pixel placement the show draws.
    return {static_cast<double>((side - p.width) / 2), static_cast<double>((side - p.height) / 2)};
}

// The segment from key k to key k + 1 at time, on the smooth curve: a cubic Hermite segment
// whose slopes come from the neighbouring keys.
double smooth_value(const std::vector<RigKey>& keys, std::size_t k, double time)
{
    const RigKey& a = keys[k];
    const RigKey& b = keys[k + 1];
    // The slope at key i is the line through its neighbours; at the first or last key it falls
    // back to that key itself, giving the slope of the end segment.
    const auto slope = [&](std::size_t i) {
        const std::size_t before = i > 0 ? i - 1 : i;
        const std::size_t after = i + 1 < keys.size() ? i + 1 : i;
        return (keys[after].value - keys[before].value) / (keys[after].time - keys[before].time);
    };
    const double span = b.time - a.time;
    const double u = (time - a.time) / span;
    const double u2 = u * u, u3 = u2 * u;
    // The Hermite basis functions; the slopes are multiplied by span because u runs from 0 to 1
    // over the segment rather than over time.
    const double h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    return h00 * a.value + h10 * span * slope(k) + h01 * b.value + h11 * span * slope(k + 1);
}

}  // namespace

RigPoint rig_rotate(RigPoint v, double units)
{
    // Units become radians at 256 per turn. With y pointing down, v = (1, 0) turned by 64 becomes
    // (0, 1), which is clockwise on the screen.
    const double a = units * (2.0 * pi / rig_units_per_turn);
    const double c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

RigPlacement rig_place(RigPicture picture, RigPoint world, double angle, RigPoint at)
{
    // The square's centre, for example c = 5.5 for side 10.
    const int side = animation_square_side(picture.width, picture.height);
    const double c = turn_centre(side);
    const RigPoint q = at + square_offset(picture, side);
    // A picture point q in a square with top-left corner T lands at T + c + R(q - c); setting that
    // equal to world and solving for T gives this.
    const RigPoint top_left = world - RigPoint{c, c} - rig_rotate(q - RigPoint{c, c}, angle);
    return {top_left.x, top_left.y, angle};
}

RigPoint rig_screen_point(RigPicture picture, const RigPlacement& placed, RigPoint point)
{
    const int side = animation_square_side(picture.width, picture.height);
    const double c = turn_centre(side);
    const RigPoint q = point + square_offset(picture, side);
    // The same formula as in rig_place, applied forwards.
    return RigPoint{placed.x + c, placed.y + c} + rig_rotate(q - RigPoint{c, c}, placed.angle);
}

void rig_pose(const std::vector<RigPiece>& pieces, RigPoint root, const std::vector<double>& angles,
              std::vector<RigPlacement>* out)
{
    assert(angles.size() == pieces.size());
    // Every entry is reset; each is filled in order, so a child reads its parent's finished
    // placement.
    out->assign(pieces.size(), {});
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const RigPiece& piece = pieces[k];
        if (piece.parent < 0) {
            (*out)[k] = rig_place(piece.picture, root, angles[k], piece.pivot);
            continue;
        }
        assert(static_cast<std::size_t>(piece.parent) < k);
        const RigPlacement& parent = (*out)[piece.parent];
        // The child's pivot goes where the parent's anchor lands, and its screen turn is the
        // parent's turn plus its own.
        const RigPoint joint = rig_screen_point(pieces[piece.parent].picture, parent, piece.anchor);
        (*out)[k] = rig_place(piece.picture, joint, parent.angle + angles[k], piece.pivot);
    }
}

RigLimbTurns rig_reach(RigPoint root, RigPoint target, RigPoint upper, RigPoint lower, int bend)
{
    // Angles in radians here, measured as the show turns: 0 points down, positive turns clockwise
    // on the screen, so a direction (x, y) lies at atan2(-x, y).
    const auto heading = [](RigPoint v) { return std::atan2(-v.x, v.y); };
    const auto length = [](RigPoint v) { return std::sqrt(v.x * v.x + v.y * v.y); };
    const double l1 = length(upper), l2 = length(lower);
    // The distance is clamped just inside what the two lengths can span, so the triangle below
    // exists and a target out of reach is met at full stretch or fold.
    const double d = std::clamp(length(target - root), std::fabs(l1 - l2) + 1e-6, l1 + l2 - 1e-6);
    // The law of cosines gives the angle at the root between the root-to-target line and the upper
    // piece.
    const double at_root = std::acos(std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.0, 1.0));
    const double upper_dir = heading(target - root) + bend * at_root;
    // Heading h is the direction (-sin h, cos h), the inverse of heading().
    const RigPoint middle = root + RigPoint{-std::sin(upper_dir) * l1, std::cos(upper_dir) * l1};
    const double lower_dir = heading(target - middle);
    const double to_units = 256 / (2 * pi);
    // A turn is the wanted direction minus the direction the picture already has unturned.
    const double up = (upper_dir - heading(upper)) * to_units;
    double rel = (lower_dir - heading(lower)) * to_units - up;
    // The relative turn is wrapped into [-128, 128]: 300 becomes 44 and -200 becomes 56. The upper
    // turn is not wrapped.
    rel -= 256 * std::round(rel / 256);
    return {up, rel};
}

double rig_ease(RigCurve curve, double u)
{
    switch (curve) {
    case RigCurve::hold: return 0.0;
    case RigCurve::ease_in: return u * u;
    case RigCurve::ease_out: return 1.0 - (1.0 - u) * (1.0 - u);
    // Both halves meet at u = 0.5 with the value 0.5.
    case RigCurve::ease_in_out: return u < 0.5 ? 2.0 * u * u : 1.0 - 2.0 * (1.0 - u) * (1.0 - u);
    case RigCurve::linear:
    case RigCurve::smooth: break;
    }
    // rig_track_value handles smooth segments before calling rig_ease, so smooth reaches this
    // point only from other callers.
    return u;
}

double rig_track_value(const std::vector<RigKey>& keys, double time)
{
    assert(!keys.empty());
    // Written as a negation so that a NaN time also yields the first key's value.
    if (!(time > keys.front().time)) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    std::size_t k = 0;
    while (keys[k + 1].time <= time) ++k;
    const RigKey& a = keys[k];
    if (time == a.time) return a.value;
    if (a.curve == RigCurve::smooth) return smooth_value(keys, k, time);
    const RigKey& b = keys[k + 1];
    // -0 + 0 is +0 in floating point, so the formula below would lose the sign of a zero.
    if (b.value == a.value) return a.value;   // stays as it is, -0 as well
    // For keys (0, 10) and (2, 30) on a linear segment, time 0.5 gives u = 0.25 and a value of 10
    // + 20 * 0.25 = 15.
    return a.value + (b.value - a.value) * rig_ease(a.curve, (time - a.time) / (b.time - a.time));
}
