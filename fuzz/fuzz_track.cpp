// fuzz_track.cpp -- key tracks from any bytes: set-up and evaluation at any times must not crash,
// and tracks within the spline's domain must give finite values that pass through their keys.
//
// Input: a flags byte (bit 0 loop, bit 1 repeat), a key count byte, then per key nine 32-bit
// floats (x, y, angle, frame, tension, continuity, bias, ease_to, ease_from), then the times.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "anim/track.h"
#include "fuzz_common.h"

namespace {

constexpr int max_keys = 64;
constexpr int floats_per_key = 9;
constexpr int max_times = 32;

float float_at(const std::uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

bool finite_within(float v, float limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

// Keys of a track whose curve has no reason to leave the floats: moderate values and spline
// parameters, eases from 0 to 1, frames strictly increasing, and a closed track starting at a
// frame of 0 or more (its wrap-around shifts by the last key's frame).
bool in_domain(const std::vector<TrackKey>& keys, bool loop)
{
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const TrackKey& k = keys[i];
        for (float v : k.value)
            if (!finite_within(v, 1e12f)) return false;
        if (!finite_within(k.frame, 1e30f)) return false;
        if (!finite_within(k.tension, 100) || !finite_within(k.continuity, 100) || !finite_within(k.bias, 100))
            return false;
        if (!(k.ease_to >= 0 && k.ease_to <= 1 && k.ease_from >= 0 && k.ease_from <= 1)) return false;
        if (i > 0 && !(keys[i - 1].frame < k.frame)) return false;
    }
    return !loop || keys.size() < 3 || keys[0].frame >= 0;
}

bool eases_zero(const std::vector<TrackKey>& keys)
{
    for (const TrackKey& k : keys)
        if (k.ease_to != 0 || k.ease_from != 0) return false;
    return true;
}

void require_value(const TrackKey& k, float x, float y, float angle)
{
    FUZZ_REQUIRE(x == k.value[0] && y == k.value[1] && angle == k.value[2]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const bool loop = data[0] & 1, repeat = data[0] & 2;
    std::size_t at = 2;
    std::vector<TrackKey> keys;
    for (int i = 0; i < data[1] % (max_keys + 1) && at + 4 * floats_per_key <= size; ++i) {
        TrackKey k{};
        float f[floats_per_key];
        for (float& v : f) {
            v = float_at(data + at);
            at += 4;
        }
        k.value[0] = f[0];
        k.value[1] = f[1];
        k.value[2] = f[2];
        k.frame = f[3];
        k.tension = f[4];
        k.continuity = f[5];
        k.bias = f[6];
        k.ease_to = f[7];
        k.ease_from = f[8];
        keys.push_back(k);
    }
    std::vector<float> times;
    for (; at + 4 <= size && times.size() < max_times; at += 4) times.push_back(float_at(data + at));

    TrackKey none{};
    KeyTrack track{keys.empty() ? &none : keys.data(), static_cast<std::int32_t>(keys.size()), loop, repeat};
    track_setup(&track);
    if (keys.empty()) return 0;   // evaluation needs a key

    const bool checked = in_domain(keys, loop);
    const bool wraps = (loop || repeat) && keys.size() > 1;
    const TrackKey& first = keys.front();
    const TrackKey& last = keys.back();
    for (float t : times) {
        float x, y, angle;
        track_eval(&track, t, &x, &y, &angle);
        if (!checked) continue;
        FUZZ_REQUIRE(std::isfinite(x) && std::isfinite(y) && std::isfinite(angle));
        if (keys.size() == 1 || (!wraps && (std::isnan(t) || t < first.frame))) require_value(first, x, y, angle);
        if (keys.size() > 1 && !wraps && t > last.frame) require_value(last, x, y, angle);
    }
    // Without easing the curve passes exactly through every key at its frame.
    if (checked && eases_zero(keys) && !wraps)
        for (const TrackKey& k : keys) {
            float x, y, angle;
            track_eval(&track, k.frame, &x, &y, &angle);
            require_value(k, x, y, angle);
        }
    return 0;
}
