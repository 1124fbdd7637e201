// loudness.cpp -- the loudness meter and the limiter.
#include "sound/loudness.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

constexpr double pi_d = 3.14159265358979323846;

struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two K-weighting stages (a high shelf of about +4 dB above 1.5 kHz, then a high pass near
// 38 Hz), from their analogue prototypes, so any sample rate gets the standard's curve.
void k_weighting(int rate, Biquad& shelf, Biquad& highpass)
{
    double f0 = 1681.974450955533, gain_db = 3.999843853973347, q = 0.7071752369554196;
    double k = std::tan(pi_d * f0 / rate);
    const double vh = std::pow(10.0, gain_db / 20.0), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan(pi_d * f0 / rate);
    a0 = 1.0 + k / q + k * k;
    highpass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double to_lufs(double mean_square) { return -0.691 + 10.0 * std::log10(std::max(mean_square, 1e-30)); }

}  // namespace

double integrated_loudness(const std::vector<float>& left, const std::vector<float>& right, int rate)
{
    const std::size_t n = std::min(left.size(), right.size());
    const std::size_t step = static_cast<std::size_t>(rate) / 10;   // blocks of 400 ms, 75 % overlap
    std::vector<double> power;                                      // per 100 ms, both channels summed
    Biquad sl{}, hl{}, sr{}, hr{};
    k_weighting(rate, sl, hl);
    k_weighting(rate, sr, hr);
    double acc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double l = hl.run(sl.run(left[i])), r = hr.run(sr.run(right[i]));
        acc += l * l + r * r;
        if ((i + 1) % step == 0) {
            power.push_back(acc / step);
            acc = 0;
        }
    }
    std::vector<double> blocks;
    for (std::size_t b = 3; b < power.size(); ++b)
        blocks.push_back((power[b - 3] + power[b - 2] + power[b - 1] + power[b]) / 4.0);
    auto gated_mean = [&](double floor_lufs) {
        double sum = 0;
        std::size_t count = 0;
        for (double z : blocks)
            if (to_lufs(z) > floor_lufs) {
                sum += z;
                ++count;
            }
        return count ? sum / count : 0.0;
    };
    const double absolute = gated_mean(-70.0);
    if (absolute <= 0) return -70.0;
    return to_lufs(gated_mean(to_lufs(absolute) - 10.0));
}

double sample_peak(const std::vector<float>& left, const std::vector<float>& right)
{
    double peak = 0;
    for (float v : left) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    for (float v : right) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    return peak;
}

void limit_peaks(std::vector<float>& left, std::vector<float>& right, double ceiling, int lookahead, int release)
{
    const std::size_t n = std::min(left.size(), right.size());
    // The gain each sample needs on its own, then the smallest needed over the look-ahead window
    // (a sliding minimum), then a ramp down into each peak and a slow return.
    std::vector<float> need(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double p = std::max(std::fabs(left[i]), std::fabs(right[i]));
        need[i] = static_cast<float>(p > ceiling ? ceiling / p : 1.0);
    }
    std::vector<float> window_min(n);
    std::deque<std::size_t> q;
    for (std::size_t i = 0; i < n + lookahead; ++i) {
        if (i < n) {
            while (!q.empty() && need[q.back()] >= need[i]) q.pop_back();
            q.push_back(i);
        }
        if (i >= static_cast<std::size_t>(lookahead)) {
            const std::size_t out = i - lookahead;
            while (!q.empty() && q.front() < out) q.pop_front();
            window_min[out] = q.empty() ? 1.0f : need[q.front()];
        }
    }
    const double recover = 1.0 / release;
    double gain = 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        // Falls toward the target over the look-ahead, so it has reached it when the peak comes.
        const double target = window_min[i];
        if (target < gain) gain = std::max(target, gain - (gain - target) * 2.0 / lookahead - 1e-6);
        else gain = std::min(target, gain + recover * (1.0 - gain) + 1e-7);
        const double g = std::min(gain, static_cast<double>(need[i]));
        left[i] = static_cast<float>(left[i] * g);
        right[i] = static_cast<float>(right[i] * g);
    }
}
