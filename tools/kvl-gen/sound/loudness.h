// loudness.h -- integrated loudness (ITU-R BS.1770: K-weighting, 400 ms blocks, two gates),
// sample peaks, and a look-ahead peak limiter, for normalising the soundtrack in code.
#pragma once
#include <cmath>
#include <vector>

// Integrated loudness in LUFS of a stereo signal; -70 or lower for silence.
double integrated_loudness(const std::vector<float>& left, const std::vector<float>& right, int rate);

// Largest absolute sample of both channels.
double sample_peak(const std::vector<float>& left, const std::vector<float>& right);

// Scales both channels so no sample exceeds ceiling (linear), with gain changes that start
// `lookahead` samples before a peak and recover over `release` samples.
void limit_peaks(std::vector<float>& left, std::vector<float>& right, double ceiling, int lookahead, int release);

inline double db_to_gain(double db) { return std::pow(10.0, db / 20.0); }
