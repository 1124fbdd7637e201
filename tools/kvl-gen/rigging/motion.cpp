// motion.cpp -- timed curves.
#include "rigging/motion.h"

#include <cassert>

namespace {

template <typename V>
V hermite(const V& p0, const V& p1, const V& m0, const V& m1, double u)
{
    const double u2 = u * u, u3 = u2 * u;
    // Hermite basis: u = 0 gives p0, u = 1 gives p1, and m0 and m1 set the slopes at the two ends.
    return p0 * (2 * u3 - 3 * u2 + 1) + p1 * (3 * u2 - 2 * u3) + m0 * (u3 - 2 * u2 + u) + m1 * (u3 - u2);
}

template <typename V, typename K>
V evaluate(const std::vector<K>& keys, double t, V K::*value)
{
    assert(!keys.empty());
    const std::size_t n = keys.size();
    if (n == 1 || t <= keys[0].t) return keys[0].*value;
    if (t >= keys[n - 1].t) return keys[n - 1].*value;
    std::size_t i = 0;
    while (keys[i + 1].t < t) ++i;
    const double t0 = keys[i].t, t1 = keys[i + 1].t, span = t1 - t0;
    // Tangents in value per second, scaled to the segment; the ends come to rest.
    auto slope = [&](std::size_t k) -> V {
        // Zero tangent at the first and last key. Multiplying by 0.0 keeps the result in V, for
        // double and Vec2 alike.
        if (k == 0 || k + 1 == n) return (keys[k].*value) * 0.0;
        return ((keys[k + 1].*value) - (keys[k - 1].*value)) * (1.0 / (keys[k + 1].t - keys[k - 1].t));
    };
    // Multiplying the per-second tangents by span converts them to the 0 to 1 parameter u.
    return hermite<V>(keys[i].*value, keys[i + 1].*value, slope(i) * span, slope(i + 1) * span, (t - t0) / span);
}

}  // namespace

double curve(const std::vector<Key>& keys, double t) { return evaluate<double>(keys, t, &Key::v); }
Vec2 path(const std::vector<PathKey>& keys, double t) { return evaluate<Vec2>(keys, t, &PathKey::p); }
