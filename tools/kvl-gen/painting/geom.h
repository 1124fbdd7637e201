// geom.h -- 2-D points and the show's angle unit (1/256 turn, clockwise on a y-down screen).
#pragma once
#include <algorithm>
#include <cmath>

#include "rig/rig.h"

constexpr double pi = 3.14159265358979323846;

// A point or a direction in pixels: the rig's point, so figures posed here and by the figure
// text's compiler go through the same arithmetic (rig/rig.h).
using Vec2 = RigPoint;

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, double k) { return {a.x * k, a.y * k}; }
inline Vec2 operator*(double k, Vec2 a) { return {a.x * k, a.y * k}; }
inline double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline double length(Vec2 a) { return std::sqrt(dot(a, a)); }
inline Vec2 lerp(Vec2 a, Vec2 b, double t) { return a + (b - a) * t; }
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
inline double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Angles are kept in the show's unit, 256 to a full turn, positive clockwise on the screen:
// rig_rotate turns a direction by one.

// Smooth 0..1 ramp of t over [t0, t1], flat outside.
inline double smooth(double t, double t0, double t1)
{
    if (t1 <= t0) return t < t0 ? 0.0 : 1.0;
    const double u = clamp01((t - t0) / (t1 - t0));
    return u * u * (3.0 - 2.0 * u);
}

// A sine wave of the given period in seconds; phase in fractions of a period.
inline double wave(double t, double period, double phase = 0.0)
{
    return std::sin(2.0 * pi * (t / period + phase));
}
