// motion.h -- writing motion against show time: smooth curves through timed values.
#pragma once
#include <vector>

#include "painting/geom.h"

// A value at a show time.
struct Key {
    double t;
    double v;
};
struct PathKey {
    double t;
    Vec2 p;
};

// A smooth curve through the keys (in increasing time): cubic between keys with tangents from the
// neighbours, coming to rest at the first and last key and holding their values outside them.
double curve(const std::vector<Key>& keys, double t);
Vec2 path(const std::vector<PathKey>& keys, double t);

// A hop: 0 at the start of every period, up to 1 half way, back to 0, smooth throughout.
inline double hop(double t, double period, double phase = 0.0)
{
    return 0.5 - 0.5 * std::cos(2.0 * pi * (t / period - phase));
}

// Seconds per beat of the soundtrack (120 beats a minute).
constexpr double beat = 0.5;
