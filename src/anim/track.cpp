// track.cpp -- Kochanek-Bartels key tracks: tangents at set-up, Hermite evaluation at any frame.
#include "anim/track.h"

#include <cmath>

namespace {
// The current track: a copy of the last track given to track_setup or track_eval. The tangent
// steps take the keys and the last key's frame from here, which is why the module serves one
// track at a time on each thread.
struct TrackState {
    TrackKey*    keys = nullptr;
    std::int32_t key_count = 0;
    std::int32_t last = -1;     // key_count - 1
    std::int32_t loop = 0;
    std::int32_t repeat = 0;
};
thread_local TrackState g_current;

void make_current(const KeyTrack* track)
{
    g_current = TrackState{track->keys, track->key_count, track->key_count - 1, track->loop, track->repeat};
}

void output_key(const TrackKey& key, float* x, float* y, float* angle)
{
    *x = key.value[0];
    *y = key.value[1];
    *angle = key.value[2];
}

// Reshapes u so the segment starts and ends slowly: a parabola over the first a of the segment,
// a straight run, a parabola over the last b.
double ease_parameter(double u, double a, double b)
{
    const double s = a + b;
    if (s == 0.0) return u;
    if (s > 1.0) {
        a /= s;
        b /= s;
    }
    const double k = static_cast<float>(1.0 / (2.0 - a - b));
    if (u < a)
        u = (k / a) * u * u;
    else if (u < 1.0 - b || b == 0.0)
        u = k * (2.0 * u - a);
    else {
        const double v = static_cast<float>(1.0 - u);
        u = 1.0 - (k / b) * v * v;
    }
    return static_cast<float>(u);
}

// The steps of track_setup, on the current track: both tangents of cur; the out tangent of the
// first key; the in tangent of the last key.
void key_tangents(TrackKey* prev, TrackKey* cur, TrackKey* next)
{
    const double t_last = g_current.keys[g_current.last].frame;
    const double tp = prev->frame;
    double tc = cur->frame;
    double tn = next->frame;
    // The two wrap-around calls of a closed track: key 0 (whose predecessor lies one period
    // earlier) and the last key (whose successor lies one period later).
    if (tp > tc) {
        tc += t_last;
        tn += t_last;
    } else if (tc > tn) {
        tn += t_last;
    }
    const double span = tn - tp;
    const double h_in = (tc - tp) / span;
    const double h_out = (tn - tc) / span;

    const double t = cur->tension, c = cur->continuity, b = cur->bias;
    const double k1 = static_cast<float>((1.0 - t) * (1.0 - c) * (1.0 + b));
    const double k2 = static_cast<float>((1.0 - t) * (1.0 + c) * (1.0 - b));
    const double k3 = static_cast<float>((1.0 - t) * (1.0 + c) * (1.0 + b));
    const double k4 = static_cast<float>((1.0 - t) * (1.0 - c) * (1.0 - b));

    for (int i = 0; i < 3; ++i) {
        const double d_prev = static_cast<double>(cur->value[i]) - prev->value[i];
        const double d_next = static_cast<double>(next->value[i]) - cur->value[i];
        cur->in_tangent[i] = static_cast<float>(h_in * (k1 * d_prev + k2 * d_next));
        cur->out_tangent[i] = static_cast<float>(h_out * (k3 * d_prev + k4 * d_next));
    }
}

void first_key_tangent(TrackKey* k0, TrackKey* k1, TrackKey* k2)
{
    const double r = (static_cast<double>(k1->frame) - k0->frame) /
                     (2.0 * (static_cast<double>(k2->frame) - k0->frame));
    const double scale = 1.0 - k0->tension;
    for (int i = 0; i < 3; ++i) {
        const double d2 = static_cast<double>(k2->value[i]) - k0->value[i];
        const double d1 = static_cast<double>(k1->value[i]) - k0->value[i];
        const double h = 0.5 * d2;
        k0->out_tangent[i] = static_cast<float>(scale * (h + 1.5 * (d1 - h) + (0.25 - r) * d2));
    }
}

void last_key_tangent(TrackKey* ka, TrackKey* kb, TrackKey* kl)
{
    const double r = (static_cast<double>(kl->frame) - kb->frame) /
                     (2.0 * (static_cast<double>(kl->frame) - ka->frame));
    const double scale = 1.0 - kl->tension;
    for (int i = 0; i < 3; ++i) {
        const double d2 = static_cast<double>(kl->value[i]) - ka->value[i];
        const double d1 = static_cast<double>(kl->value[i]) - kb->value[i];
        const double h = 0.5 * d2;
        kl->in_tangent[i] = static_cast<float>(scale * (h + 1.5 * (d1 - h) + (0.25 - r) * d2));
    }
}

}  // namespace

void track_setup(KeyTrack* track)
{
    make_current(track);
    const int n = g_current.key_count;
    if (n < 2) return;
    TrackKey* keys = g_current.keys;
    if (n == 2) {
        for (int i = 0; i < 3; ++i) {
            const double d = static_cast<double>(keys[1].value[i]) - keys[0].value[i];
            keys[0].out_tangent[i] = static_cast<float>((1.0 - keys[0].tension) * d);
            keys[1].in_tangent[i] = static_cast<float>((1.0 - keys[1].tension) * d);
        }
        return;
    }
    const int last = g_current.last;
    for (int i = 1; i < last; ++i) key_tangents(&keys[i - 1], &keys[i], &keys[i + 1]);
    if (g_current.loop) {
        key_tangents(&keys[last - 1], &keys[0], &keys[1]);
        key_tangents(&keys[last - 1], &keys[last], &keys[1]);
    } else {
        first_key_tangent(&keys[0], &keys[1], &keys[2]);
        last_key_tangent(&keys[last - 2], &keys[last - 1], &keys[last]);
    }
}

void track_eval(const KeyTrack* track, float time, float* x, float* y, float* angle)
{
    make_current(track);
    const TrackKey* keys = g_current.keys;
    if (g_current.key_count <= 1) {
        output_key(keys[0], x, y, angle);
        return;
    }
    const int last = g_current.last;
    const double t_first = keys[0].frame;
    const double t_last = keys[last].frame;
    // The remainder is of the time itself, not of its distance from the first key.
    if (g_current.loop || g_current.repeat)
        time = static_cast<float>(t_first + std::fmod(static_cast<double>(time), t_last - t_first));
    if (std::isnan(time) || time < t_first) {
        output_key(keys[0], x, y, angle);
        return;
    }
    if (time > t_last) {
        output_key(keys[last], x, y, angle);
        return;
    }
    // A time equal to a key's frame belongs to the segment that ends at that key.
    int k = 0;
    while (k < last - 1 && !(time <= keys[k + 1].frame)) ++k;
    const TrackKey& a = keys[k];
    const TrackKey& b = keys[k + 1];

    double u = static_cast<float>((static_cast<double>(time) - a.frame) /
                                  (static_cast<double>(b.frame) - a.frame));
    u = ease_parameter(u, a.ease_from, b.ease_to);

    const double u2 = u * u, u3 = u2 * u;
    const double h1 = 2.0 * u3 - 3.0 * u2 + 1.0;
    const double h2 = 3.0 * u2 - 2.0 * u3;
    const double h3 = u3 - 2.0 * u2 + u;
    const double h4 = u3 - u2;
    float* out[3] = {x, y, angle};
    for (int i = 0; i < 3; ++i)
        *out[i] = static_cast<float>(h1 * a.value[i] + h2 * b.value[i] + h3 * a.out_tangent[i] +
                                     h4 * b.in_tangent[i]);
}
