// track.h -- Kochanek-Bartels key tracks of (x, y, angle): tangent set-up and evaluation.
#pragma once
#include <cstdint>

// One key. Position tracks use value, the tangents, frame, the spline parameters and the ease
// values; rot0-rot3 stay in the key's 22-float layout for rotation keys, never built here: 0.
struct TrackKey {
    float rot0;
    float value[3];        // x, y, angle
    float rot1;
    float in_tangent[3];   // end tangent of the segment that ends at this key
    float rot2;
    float out_tangent[3];  // start tangent of the segment that starts at this key
    float rot3[4];
    float frame;           // time of the key, in animation frames; strictly increasing
    float tension;
    float continuity;
    float bias;
    float ease_to;         // ease into this key (segment ending here)
    float ease_from;       // ease out of this key (segment starting here)
};
static_assert(sizeof(TrackKey) == 22 * sizeof(float));

// A track of keys. The loader leaves loop and repeat 0; set-up and evaluation honour both, as
// the track's record defines them.
struct KeyTrack {
    TrackKey*    keys;
    std::int32_t key_count;
    std::int32_t loop;     // nonzero: closed curve (wrap-around tangents and time wrap)
    std::int32_t repeat;   // nonzero: time wrap only
};

// Computes the in and out tangents of the track's keys (a position track, the only kind this
// system builds). Makes the track the calling thread's current track: each thread serves one
// track at a time, so several threads may set up or evaluate different tracks at once.
void track_setup(KeyTrack* track);

// Writes the track's x, y and angle at time (in frames), in that order. Makes the track the
// calling thread's current track (see track_setup). The track must hold at least one key.
void track_eval(const KeyTrack* track, float time, float* x, float* y, float* angle);
