// synth.cpp -- the soundtrack: a 120 bpm arrangement of sections (one per scene of show_table()
// for the generated show, or those of a tune text), each of the character it is given, played by
// small synthesised instruments, mixed, normalised to -14 LUFS, limited below -1 dBFS and encoded
// as MP3.
#include "sound/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "sound/loudness.h"
#include "sound/mp3.h"
#include "output.h"
#include "show_table.h"

namespace {

constexpr int rate = 44100;
constexpr double beat_s = 0.5;                 // 120 beats a minute
constexpr double two_pi = 6.283185307179586;
// The encoder's low-pass takes about a quarter of a unit off the loudness, so the mix aims that
// much higher to measure -14 LUFS as an MP3.
constexpr double target_lufs = -13.75;
constexpr double ceiling_db = -1.8;            // leaves room for the encoder's overshoot under -1 dBFS

long at_time(double seconds) { return std::lround(seconds * rate); }
double midi_hz(double m) { return 440.0 * std::pow(2.0, (m - 69.0) / 12.0); }

// A small deterministic noise source (xorshift), seeded per note so every hit is repeatable.
struct Noise {
    std::uint32_t s;
    explicit Noise(std::uint32_t seed) : s(seed * 2654435761u + 12345u) { if (!s) s = 1; }
    double next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s / 2147483648.0 - 1.0;
    }
};

// Equal-power gains for a place from -1 (left) to 1 (right).
struct Pan {
    double l, r;
    Pan(double place) : l(std::cos((place + 1.0) * 0.25 * 3.14159265358979)), r(std::sin((place + 1.0) * 0.25 * 3.14159265358979)) {}
};

// A stereo track of the soundtrack's whole length; what the instruments add is scaled by gain,
// the level of the section being played.
struct Bus {
    std::vector<float> l, r;
    double gain = 1.0;
    explicit Bus(long total) : l(total, 0.0f), r(total, 0.0f) {}
    long size() const { return static_cast<long>(l.size()); }
    void add(long i, double v, const Pan& p)
    {
        if (i < 0 || i >= size()) return;
        l[i] += static_cast<float>(v * gain * p.l);
        r[i] += static_cast<float>(v * gain * p.r);
    }
};

// Band-limited corrections for the sawtooth and pulse oscillators.
double blep(double t, double dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
double saw(double phase, double dt) { return 2.0 * phase - 1.0 - blep(phase, dt); }
double pulse(double phase, double dt, double width)
{
    double p2 = phase + 1.0 - width;
    p2 -= std::floor(p2);
    return saw(phase, dt) - saw(p2, dt);
}

// State-variable low-pass filter (trapezoidal integration), cutoff in Hz.
struct LowPass {
    double ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1;
    void set(double cutoff, double q)
    {
        const double g = std::tan(3.14159265358979 * std::clamp(cutoff, 20.0, rate * 0.45) / rate);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    double run(double v0)
    {
        const double v3 = v0 - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return v2;
    }
};

struct OnePole {
    double y = 0, a = 0;
    void set(double cutoff) { a = 1.0 - std::exp(-two_pi * cutoff / rate); }
    double run(double x) { return y += a * (x - y); }
};

// ---- Instruments: each renders one note straight into a bus. ----

void kick(Bus& b, long s, double vel)
{
    const Pan centre(0.0);
    const int n = static_cast<int>(0.42 * rate);
    double phase = 0;
    Noise noise(static_cast<std::uint32_t>(s));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += two_pi * (46.0 + 115.0 * std::exp(-t * 32.0)) / rate;
        const double body = std::sin(phase) * std::exp(-t * 6.5);
        const double click = noise.next() * std::exp(-t * 900.0) * 0.35;
        b.add(s + i, std::tanh(1.6 * (body + click)) * 0.9 * vel, centre);
    }
}

void snare(Bus& b, long s, double vel, double place = 0.05)
{
    const Pan pan(place);
    const int n = static_cast<int>(0.28 * rate);
    Noise noise(static_cast<std::uint32_t>(s) ^ 0x5a5a5a5au);
    OnePole low, high;
    low.set(7000);
    high.set(900);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double x = low.run(noise.next());
        const double band = x - high.run(x);
        const double tone = std::sin(two_pi * 188.0 * t) * std::exp(-t * 28.0);
        b.add(s + i, (band * 1.3 * std::exp(-t * 16.0) + 0.45 * tone) * vel, pan);
    }
}

void hat(Bus& b, long s, double vel, bool open)
{
    const Pan pan(0.25);
    const int n = static_cast<int>((open ? 0.32 : 0.07) * rate);
    Noise noise(static_cast<std::uint32_t>(s) ^ 0x13572468u);
    OnePole low;
    low.set(7500);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double x = noise.next();
        b.add(s + i, (x - low.run(x)) * std::exp(-t * (open ? 9.0 : 55.0)) * vel, pan);
    }
}

void crash(Bus& b, long s, double vel)
{
    const Pan left(-0.3), right(0.3);
    const int n = static_cast<int>(1.8 * rate);
    Noise noise(static_cast<std::uint32_t>(s) ^ 0x2468ace0u);
    OnePole low;
    low.set(5000);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double x = noise.next();
        const double v = (x - low.run(x)) * std::exp(-t * 2.2) * vel;
        b.add(s + i, v, left);
        b.add(s + i, v * 0.8, right);
    }
}

// A sweep of noise over dur seconds, its filter opening from 300 Hz to 9 kHz as it swells, cut
// off sharply at its end so the cymbal after it comes in clean.
void riser(Bus& b, long s, double dur, double vel)
{
    const Pan left(-0.45), right(0.45);
    const int n = static_cast<int>(dur * rate);
    Noise noise(static_cast<std::uint32_t>(s) ^ 0x0badf00du);
    LowPass lp;
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / n;
        if (i % 32 == 0) lp.set(300.0 * std::pow(30.0, u), 1.6);
        const double x = lp.run(noise.next());
        const double env = u * u * std::min(1.0, (n - i) / (0.015 * rate));
        b.add(s + i, x * env * vel, i % 2 ? left : right);
    }
}

void bass(Bus& b, long s, double dur, double midi, double vel)
{
    const Pan centre(0.0);
    const int n = static_cast<int>((dur + 0.03) * rate);
    const double f = midi_hz(midi), dt = f / rate;
    double phase = 0, sub = 0;
    LowPass lp;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        if (i % 32 == 0) lp.set(180 + 1100 * vel * std::exp(-t * 14.0), 1.2);
        phase += dt;
        phase -= std::floor(phase);
        sub += dt * 0.5;
        sub -= std::floor(sub);
        const double env = std::min(1.0, t / 0.004) * (t < dur ? 1.0 : std::max(0.0, 1.0 - (t - dur) / 0.03));
        const double v = lp.run(saw(phase, dt)) * 0.7 + std::sin(two_pi * sub) * 0.5;
        b.add(s + i, v * env * vel, centre);
    }
}

void pad(Bus& b, long s, double dur, double midi, double vel, double cutoff)
{
    const double release = 0.7;
    const int n = static_cast<int>((dur + release) * rate);
    const double detune[3] = {-0.08, 0.0, 0.08};
    const Pan pans[3] = {Pan(-0.6), Pan(0.0), Pan(0.6)};
    double phase[3] = {0.11, 0.47, 0.83}, dts[3];
    for (int v = 0; v < 3; ++v) dts[v] = midi_hz(midi + detune[v]) / rate;
    LowPass lp[3];
    for (LowPass& f : lp) f.set(cutoff, 0.8);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double env = std::min(1.0, t / 0.28) * (t < dur ? 1.0 : std::max(0.0, 1.0 - (t - dur) / release));
        for (int v = 0; v < 3; ++v) {
            const double dt = dts[v];
            phase[v] += dt;
            phase[v] -= std::floor(phase[v]);
            b.add(s + i, lp[v].run(saw(phase[v], dt)) * env * vel * 0.4, pans[v]);
        }
    }
}

void pluck(Bus& b, long s, double dur, double midi, double vel, double place)
{
    const Pan pan(place);
    const int n = static_cast<int>((dur + 0.25) * rate);
    const double dt = midi_hz(midi) / rate;
    double phase = 0;
    LowPass lp;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        if (i % 32 == 0) lp.set(400 + 3200 * std::exp(-t * 9.0), 1.0);
        phase += dt;
        phase -= std::floor(phase);
        const double env = std::min(1.0, t / 0.002) * std::exp(-t * 5.0) * (t < dur ? 1.0 : std::exp(-(t - dur) * 30.0));
        b.add(s + i, lp.run(pulse(phase, dt, 0.5)) * env * vel, pan);
    }
}

void lead(Bus& b, long s, double dur, double midi, double vel, double place)
{
    const Pan pan(place);
    const double base_dt = midi_hz(midi) / rate;
    const double release = 0.09;
    const int n = static_cast<int>((dur + release) * rate);
    double phase = 0;
    LowPass lp;
    lp.set(2600, 0.9);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double vibrato = 0.16 * std::min(1.0, std::max(0.0, (t - 0.18) / 0.25)) * std::sin(two_pi * 5.5 * t);
        const double dt = base_dt * (1.0 + vibrato * 0.0577623);   // 2^(v/12) for small v
        phase += dt;
        phase -= std::floor(phase);
        const double attack = std::min(1.0, t / 0.012);
        const double decay = 0.72 + 0.28 * std::exp(-t * 9.0);
        const double env = attack * decay * (t < dur ? 1.0 : std::max(0.0, 1.0 - (t - dur) / release));
        const double v = 0.6 * pulse(phase, dt, 0.32) + 0.4 * saw(phase, dt);
        b.add(s + i, lp.run(v) * env * vel, pan);
    }
}

void bell(Bus& b, long s, double dur, double midi, double vel, double place)
{
    const Pan pan(place);
    const double ring = std::max(dur, 1.4);
    const int n = static_cast<int>(ring * rate);
    const double f = midi_hz(midi);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double index = 2.2 * std::exp(-t * 3.0) + 0.3;
        const double m = std::sin(two_pi * f * 3.5 * t) * index;
        const double env = std::min(1.0, t / 0.002) * std::exp(-t * 2.6);
        b.add(s + i, std::sin(two_pi * f * t + m) * env * vel, pan);
    }
}

// ---- Harmony ----

struct Chord {
    int root;                   // pitch class
    std::vector<int> tones;     // intervals above the root
};

// The chord qualities the harmony knows, by the suffix after the root.
struct Quality {
    const char*      suffix;
    std::vector<int> tones;
};
const Quality qualities[] = {
    {"", {0, 4, 7}}, {"m", {0, 3, 7}}, {"7", {0, 4, 7, 10}}, {"maj7", {0, 4, 7, 11}}, {"m7", {0, 3, 7, 10}}, {"sus4", {0, 5, 7}},
};

// A letter A to G, then # or b, then a quality's suffix: 1, or 0 for any other name.
int parse_chord(const std::string& name, Chord* out)
{
    static const int letters[7] = {9, 11, 0, 2, 4, 5, 7};   // A B C D E F G
    if (name.empty() || name[0] < 'A' || name[0] > 'G') return 0;
    int root = letters[name[0] - 'A'];
    std::size_t i = 1;
    if (i < name.size() && name[i] == '#') root = (root + 1) % 12, ++i;
    else if (i < name.size() && name[i] == 'b') root = (root + 11) % 12, ++i;
    for (const Quality& q : qualities)
        if (name.compare(i, std::string::npos, q.suffix) == 0) {
            *out = {root, q.tones};
            return 1;
        }
    return 0;
}

// The chords of a list separated by spaces; the first name that is no chord goes to *bad.
std::vector<Chord> parse_chords(const std::string& list, std::string* bad = nullptr)
{
    std::vector<Chord> out;
    std::size_t a = 0;
    while (a < list.size()) {
        std::size_t e = list.find(' ', a);
        if (e == std::string::npos) e = list.size();
        Chord c;
        if (e > a && parse_chord(list.substr(a, e - a), &c)) out.push_back(c);
        else if (e > a && bad && bad->empty()) *bad = list.substr(a, e - a);
        a = e + 1;
    }
    return out;
}

// Chord tones between 55 and 71, a close voicing that moves little from chord to chord.
std::vector<int> voicing(const Chord& c)
{
    std::vector<int> notes;
    for (int iv : c.tones) {
        int m = 48 + c.root + iv;
        while (m < 55) m += 12;
        while (m > 71) m -= 12;
        notes.push_back(m);
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

int bass_note(const Chord& c, char step)
{
    int root = 33 + (c.root + 3) % 12;   // A1 up to G#2
    if (step == 'o') return root + 12;
    if (step == 'f') return root + 7;
    return root;
}

// ---- The arrangement ----

using Section = SoundtrackSection;

// One section per scene, with its show times. A section that is not the finale goes quiet from
// the start of its scene's fade out; the finale plays on under the soundtrack's own fade at the end.
std::vector<Section> show_sections()
{
    std::vector<Section> out;
    for (const SceneSlot& slot : show_table_slots(show_table())) {
        const SceneEntry& e = show_table()[slot.index];
        Section sec{slot.start, slot.start + e.length, slot.start + e.length, e.music};
        if (e.music.kind != SectionKind::finale)
            for (const SceneFade& f : e.fades)
                if (!f.fade_in) sec.quiet = std::min(sec.quiet, slot.start + f.from);
        out.push_back(sec);
    }
    return out;
}

// Drum patterns: sixteen sixteenth-note steps a bar; kick, snare, hat ('x' closed, 'o' open).
struct DrumPattern {
    const char *kick, *snare, *hat;
};
const DrumPattern drum_patterns[] = {
    {"................", "................", "................"},
    {"x.......x.......", "....x.......x...", "x.x.x.x.x.x.x.x."},
    {"x..x..x.x.......", "....x.......x..x", "..x...x...x...x."},
    {"x.........x.....", "............x...", "x...x...x...x..."},
    {"x...x...x...x...", "....x.......x...", "x.o.x.o.x.o.x.o."},
    {"x.......x.x.....", "....x.......x...", "x.xxx.xxx.xxx.xx"},
    {"x.........x.....", "........x.......", "x.x.x.x.x.x.x.x."},
    {"x...x...x...x...", "....x.......x...", "xxxxxxxxxxxxxxxx"},
};
// Bass patterns: r root, o octave, f fifth, '.' rest (the note before holds).
const char* const bass_patterns[] = {
    "................", "r.......r.......", "r.or.or.r.or.o.r", "r...f...r...f...",
    "rorororororororo", "rrrrrrrrrrrrrrrr", "r...r...f...o...",
};

// The main theme over "Am F C G Am F C E": (beat, length in beats, note).
struct Note {
    double beat, length;
    int midi;
};
const Note theme[] = {
    {0, 1, 76},    {1, 0.5, 69},  {1.5, 0.5, 72}, {2, 1, 76},    {3, 0.5, 74},  {3.5, 0.5, 72},
    {4, 1.5, 72},  {5.5, 0.5, 69}, {6, 1, 77},    {7, 1, 76},    {8, 1, 79},    {9, 0.5, 76},
    {9.5, 0.5, 72}, {10, 1, 76},  {11, 0.5, 74}, {11.5, 0.5, 72}, {12, 2, 74},  {14, 1, 71},
    {15, 1, 67},   {16, 1, 76},   {17, 0.5, 69}, {17.5, 0.5, 72}, {18, 1, 76},  {19, 0.5, 79},
    {19.5, 0.5, 81}, {20, 1.5, 77}, {21.5, 0.5, 76}, {22, 1, 74}, {23, 1, 72},   {24, 1, 72},
    {25, 1, 76},   {26, 1, 79},   {27, 1, 84},   {28, 2, 83},   {30, 1, 80},   {31, 1, 76},
};

// The last scene's bells over "F G A", rising to the major chord the show ends on.
const Note farewell[] = {
    {0, 1, 72}, {1, 1, 77}, {2, 2, 81}, {4, 1, 74}, {5, 1, 79}, {6, 2, 83}, {8, 1, 76}, {9, 1, 81}, {10, 2, 85},
};

// Rhythms of one bar for made-up melodies: (start, length) in sixteenths.
const std::vector<std::pair<int, int>> rhythms[] = {
    {{0, 4}, {4, 2}, {6, 2}, {8, 4}, {12, 4}},
    {{0, 2}, {2, 2}, {4, 4}, {10, 2}, {12, 4}},
    {{0, 6}, {6, 2}, {8, 2}, {10, 2}, {12, 4}},
    {{0, 3}, {3, 3}, {6, 2}, {8, 8}},
    {{2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 4}},
};

bool in_scale(int midi, bool sharp_f)
{
    static const bool white[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
    const int pc = midi % 12;
    if (sharp_f && pc == 5) return false;
    if (sharp_f && pc == 6) return true;
    return white[pc];
}

bool chord_tone(const Chord& c, int midi)
{
    for (int iv : c.tones)
        if ((c.root + iv) % 12 == midi % 12) return true;
    return false;
}

// A melody for a bar: steps through the scale, landing on chord tones on the strong beats.
// Every second bar repeats the rhythm of the bar before, so the tune falls into phrases.
std::vector<Note> make_melody(const std::vector<Chord>& chords, const Section& sec, int bars)
{
    std::vector<Note> out;
    Noise rnd(sec.music.seed);
    int pitch = 72 + chords[0].root % 12;
    while (pitch > 79) pitch -= 12;
    int rhythm = 0;
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = chords[bar % chords.size()];
        if (bar % 2 == 0) rhythm = static_cast<int>((rnd.next() + 1.0) * 2.5) % 5;
        const auto& r = rhythms[bar % 4 == 3 ? 3 : rhythm];
        for (std::size_t k = 0; k < r.size(); ++k) {
            const bool strong = r[k].first % 8 == 0;
            int step = static_cast<int>(std::lround(rnd.next() * 2.2));
            if (pitch > 81) step = -std::abs(step) - 1;
            if (pitch < 69) step = std::abs(step) + 1;
            int cand = pitch;
            for (int moved = 0; moved != step;) {
                cand += step > 0 ? 1 : -1;
                if (in_scale(cand, sec.music.sharp_f)) moved += step > 0 ? 1 : -1;
            }
            if (strong || k + 1 == r.size())
                for (int d = 0; d < 6 && !chord_tone(c, cand); ++d) cand += (d % 2 ? -d : d);
            if (!in_scale(cand, sec.music.sharp_f) && !chord_tone(c, cand)) cand = pitch;
            pitch = cand;
            out.push_back({bar * 4 + r[k].first / 4.0, r[k].second / 4.0 * 0.92, pitch});
        }
    }
    return out;
}

// Drums and bass stay dry; keys and bells go through the room; the lead gets its echo first
// and then joins them.
struct Buses {
    Bus dry, wet, lead;
    explicit Buses(long total) : dry(total), wet(total), lead(total) {}
};

// The sixteenths of a section's ending (SectionEnding), counted back from its end.
int ending_steps(SectionEnding e)
{
    switch (e) {
    case SectionEnding::fill: return 4;
    case SectionEnding::breath: return 8;
    default: return 16;
    }
}

// The sixteenths of a stop-time break on which the band hits together: one, the and of two, the
// and of three.
bool stop_hit(int into) { return into == 0 || into == 6 || into == 10; }

void render_section(Buses& b, const Section& sec)
{
    const SceneMusic& music = sec.music;
    // The melodies are made in the key the chords are written in; everything sounds music.key
    // semitones away.
    const std::vector<Chord> written = parse_chords(music.chords);
    std::vector<Chord> chords = written;
    for (Chord& c : chords) c.root = ((c.root + music.key) % 12 + 12) % 12;
    const long start = at_time(sec.start), end = at_time(sec.end);
    const long step = at_time(beat_s / 4);
    const int bars = static_cast<int>(std::ceil((sec.end - sec.start) / (4 * beat_s) - 1e-9));
    const bool intro = music.kind == SectionKind::opening, finale = music.kind == SectionKind::finale;
    auto time_of = [&](double beats) { return sec.start + beats * beat_s; };
    auto before_end = [&](long s) { return s < end; };
    b.dry.gain = b.wet.gain = b.lead.gain = music.level;

    // The ending: from sixteenth tail on (counted from the section's start) the section leads
    // into the next; in a stop-time break, the bass alone or a breath the band rests there.
    const SectionEnding ending = music.ending;
    const int total_steps = static_cast<int>(std::lround((sec.end - sec.start) / (beat_s / 4)));
    const int tail = finale ? total_steps : std::max(0, total_steps - ending_steps(ending));
    const bool band_rests = ending == SectionEnding::stop || ending == SectionEnding::bass_alone || ending == SectionEnding::breath;
    const long tail_at = start + tail * step;

    if (music.kind == SectionKind::plain) crash(b.dry, start, 0.22);
    if (!finale && ending == SectionEnding::riser && end - tail_at > at_time(0.2))
        riser(b.dry, tail_at, static_cast<double>(end - tail_at) / rate - 0.06, 0.3);

    for (int bar = 0; bar < bars; ++bar) {
        const Chord& chord = chords[bar % chords.size()];
        const long bar_start = start + bar * 16 * step;
        const double bar_time = time_of(bar * 4);
        // The opening builds: pads alone, growing over its first 8 s, hats from 6 s before its
        // groove, then the full groove.
        const double into = bar_time - sec.start;
        const double build = intro ? std::clamp(into / 8.0, 0.15, 1.0) : 1.0;
        const bool grooving = !intro || into >= music.groove;

        // Drums, then the ending's: a roll, the kick out under a riser, the break's hits or a rest.
        const DrumPattern& dp = drum_patterns[music.drums];
        for (int k = 0; k < 16; ++k) {
            const long s = bar_start + k * step;
            if (!before_end(s)) break;
            const double t = static_cast<double>(s) / rate;
            const int into = bar * 16 + k - tail;   // sixteenths into the ending, negative before it
            if (t >= sec.quiet) continue;   // the stage empties as the picture fades
            if (into >= 0 && ending == SectionEnding::stop) {
                if (stop_hit(into)) kick(b.dry, s, 1.0), snare(b.dry, s, 0.7);
                continue;
            }
            // The bass alone keeps the hats ticking, softer, an open one on its last off-beat.
            if (into >= 0 && ending == SectionEnding::bass_alone && grooving && (dp.hat[k] != '.' || into == 14))
                hat(b.dry, s, into == 14 ? 0.16 : 0.09, into == 14 || dp.hat[k] == 'o');
            if (into >= 0 && band_rests) continue;
            const bool roll = into >= 0 && ending == SectionEnding::fill;
            const bool kick_out = into >= 8 && ending == SectionEnding::riser;
            if (grooving && dp.kick[k] == 'x' && !kick_out) kick(b.dry, s, 1.0);
            if (grooving && dp.snare[k] == 'x' && !roll) snare(b.dry, s, music.drums == 3 ? 0.5 : 0.8);
            if (roll) snare(b.dry, s, 0.35 + 0.12 * into);
            const double hats_from = sec.start + music.groove - 6.0, groove_at = sec.start + music.groove;
            if (intro && t >= hats_from && t < groove_at && k % 2 == 0) hat(b.dry, s, 0.08 + 0.05 * (t - hats_from) / 6.0, false);
            if (grooving && dp.hat[k] != '.') hat(b.dry, s, dp.hat[k] == 'o' ? 0.22 : (k % 4 == 0 ? 0.2 : 0.13), dp.hat[k] == 'o');
        }

        // Bass: its pattern, alone in a bass-alone ending, on the hits of a break.
        const char* bp = bass_patterns[grooving ? music.bass : 0];
        for (int k = 0; k < 16; ++k) {
            const long s = bar_start + k * step;
            if (!before_end(s)) break;
            if (sec.quiet < sec.end && s >= at_time(sec.quiet)) continue;
            const int into = bar * 16 + k - tail;
            if (into >= 0 && ending == SectionEnding::stop) {
                if (stop_hit(into)) bass(b.dry, s, beat_s * 0.4, bass_note(chord, 'r'), 0.95);
                continue;
            }
            if (bp[k] == '.' || (into >= 0 && ending == SectionEnding::breath)) continue;
            int len = 1;
            while (k + len < 16 && bp[k + len] == '.' && len < 4) ++len;
            if (ending == SectionEnding::stop || ending == SectionEnding::breath) len = std::max(1, std::min(len, -into));
            bass(b.dry, s, len * beat_s / 4 * 0.85, bass_note(chord, bp[k]), k % 4 == 0 ? 0.95 : 0.75);
        }

        // Harmony: held pads, off-beat stabs or running arpeggios, stopping where the band rests;
        // a break's hits are stabs of the chord, a breath one soft chord held to the change.
        const std::vector<int> notes = voicing(chord);
        const long plays_to = band_rests ? std::min(end, tail_at) : end;
        const double bar_len = std::min(4 * beat_s, (plays_to - bar_start) / static_cast<double>(rate));
        if ((music.harmony == 0 || music.harmony == 3 || finale) && bar_len > 0.05) {
            const double cutoff = intro ? 500 + 1300 * build : 1500;
            for (int m : notes) pad(b.wet, bar_start, bar_len - 0.02, m, 0.16 * build, cutoff);
        }
        for (int k = 0; k < 16 && ending == SectionEnding::stop; ++k)
            if (bar * 16 + k >= tail && stop_hit(bar * 16 + k - tail) && before_end(bar_start + k * step))
                for (std::size_t n = 0; n < notes.size(); ++n)
                    pluck(b.wet, bar_start + k * step, beat_s * 0.4, notes[n], 0.14, -0.3 + 0.3 * n);
        if (ending == SectionEnding::breath && tail >= bar * 16 && tail < bar * 16 + 16)
            for (int m : notes)
                pad(b.wet, tail_at, std::max(0.1, static_cast<double>(end - tail_at) / rate - 0.78), m, 0.07, 900);
        auto rests_at = [&](int k) { return band_rests && bar * 16 + k >= tail; };
        if (music.harmony == 1)
            for (int k = 2; k < 16; k += 4) {
                const long s = bar_start + k * step;
                if (!before_end(s)) break;
                if (rests_at(k)) continue;
                for (std::size_t n = 0; n < notes.size(); ++n)
                    pluck(b.wet, s, beat_s * 0.3, notes[n], 0.12, -0.3 + 0.3 * n);
            }
        if (music.harmony == 2 || music.harmony == 3)
            for (int k = 0; k < 16; ++k) {
                const long s = bar_start + k * step;
                if (!before_end(s)) break;
                if (rests_at(k)) continue;
                const int up = k % 8 < 4 ? k % 4 : 3 - k % 4;
                const int m = notes[up % notes.size()] + 12 * (up / static_cast<int>(notes.size()));
                pluck(b.wet, s, beat_s * 0.2, m + 12, music.harmony == 3 ? 0.06 : 0.09, k % 2 ? 0.4 : -0.4);
            }
    }

    // Lead.
    std::vector<Note> tune;
    if (music.lead == 1) {
        for (int rep = 0; rep * 32 < bars * 4; ++rep)
            for (const Note& n : theme) tune.push_back({n.beat + rep * 32, n.length * 0.95, n.midi});
        if (intro)
            for (Note& n : tune) n.beat += music.groove / beat_s;   // the theme arrives with the groove
    } else if (music.lead == 5) {
        tune.assign(std::begin(farewell), std::end(farewell));
    } else if (music.lead >= 2) {
        tune = make_melody(written, sec, bars);
    }
    const long lead_to = band_rests ? std::min(end, tail_at) : end;
    for (const Note& note : tune) {
        const Note n{note.beat, note.length, note.midi + music.key};
        const long s = at_time(time_of(n.beat));
        if (s >= lead_to || (sec.quiet < sec.end && time_of(n.beat) >= sec.quiet - beat_s)) continue;
        const double len = std::min(n.length * beat_s, (lead_to - s) / static_cast<double>(rate));
        if (music.lead == 3 || music.lead == 5) bell(b.wet, s, len, n.midi + 12, 0.22 * music.lead_level, n.midi % 2 ? 0.3 : -0.3);
        else if (music.lead == 4) lead(b.lead, s, len, n.midi, 0.2 * music.lead_level, (static_cast<int>(n.beat) / 4) % 2 ? 0.55 : -0.55);
        else lead(b.lead, s, len, n.midi, 0.2 * music.lead_level, 0.0);
    }
}

// An echo three sixteenths late that bounces between the sides, each repeat quieter.
void ping_pong(Bus& b, double mix, double feedback)
{
    const long total = b.size();
    const long d = at_time(3 * beat_s / 4);
    std::vector<float> el(total, 0.0f), er(total, 0.0f);
    for (long i = d; i < total; ++i) {
        el[i] = static_cast<float>(b.r[i - d] + feedback * er[i - d]);
        er[i] = static_cast<float>(b.l[i - d] + feedback * el[i - d]);
    }
    for (long i = 0; i < total; ++i) {
        b.l[i] += static_cast<float>(mix * el[i]);
        b.r[i] += static_cast<float>(mix * er[i]);
    }
}

// A small room: four damped combs and two all-passes per side.
void reverb(const Bus& in, Bus& out, double amount)
{
    const long total = in.size();
    const int combs[2][4] = {{1116, 1188, 1277, 1356}, {1139, 1211, 1300, 1379}};
    const int passes[2][2] = {{556, 441}, {579, 464}};
    for (int side = 0; side < 2; ++side) {
        const std::vector<float>& x = side ? in.r : in.l;
        std::vector<float>& y = side ? out.r : out.l;
        std::vector<std::vector<double>> comb_buf(4), pass_buf(2);
        std::array<double, 4> filt{};
        for (int c = 0; c < 4; ++c) comb_buf[c].assign(combs[side][c], 0.0);
        for (int a = 0; a < 2; ++a) pass_buf[a].assign(passes[side][a], 0.0);
        std::array<std::size_t, 4> ci{};
        std::array<std::size_t, 2> ai{};
        for (long i = 0; i < total; ++i) {
            const double input = x[i] * 0.05;
            double sum = 0;
            for (int c = 0; c < 4; ++c) {
                const double o = comb_buf[c][ci[c]];
                filt[c] = o * 0.75 + filt[c] * 0.25;
                comb_buf[c][ci[c]] = input + filt[c] * 0.8;
                if (++ci[c] == comb_buf[c].size()) ci[c] = 0;
                sum += o;
            }
            for (int a = 0; a < 2; ++a) {
                const double o = pass_buf[a][ai[a]];
                pass_buf[a][ai[a]] = sum + o * 0.5;
                sum = o - sum;
                if (++ai[a] == pass_buf[a].size()) ai[a] = 0;
            }
            y[i] += static_cast<float>(sum * amount);
        }
    }
}

void report(bool terminal, int percent, const char* stage)
{
    static int last = -1;
    if (terminal) {
        if (percent != last) std::fprintf(stderr, "\rkvl-gen: soundtrack %3d%% %-24s", percent, stage);
        if (percent == 100) std::fputc('\n', stderr);
    } else if (percent / 25 != last / 25 || percent == 100) {
        std::fprintf(stderr, "kvl-gen: soundtrack %d%% (%s)\n", percent, stage);
    }
    last = percent;
}

}  // namespace

SoundtrackStyles soundtrack_styles()
{
    // The lead's styles: none, the theme, made-up melodies (2, 3 on bells, 4 from side to side), the farewell.
    return {static_cast<int>(std::size(drum_patterns)), static_cast<int>(std::size(bass_patterns)), 4, 6};
}

std::string soundtrack_chords_problem(const std::string& chords)
{
    std::string bad;
    if (parse_chords(chords, &bad).empty() && bad.empty()) return "names no chord";
    if (!bad.empty())
        return "\"" + bad + "\" is no chord: a letter A to G, then # or b if need be, then nothing (major), m, 7, maj7, m7 or sus4";
    return "";
}

bool write_soundtrack(const std::string& path, bool progress_on_terminal, std::string* error)
{
    return write_soundtrack_sections(path, show_sections(), show_table_length(show_table()), progress_on_terminal, error);
}

bool write_soundtrack_sections(const std::string& path, const std::vector<SoundtrackSection>& sections, double length,
                               bool progress_on_terminal, std::string* error)
{
    report(progress_on_terminal, 0, "composing");
    const long total = static_cast<long>(length * rate);
    Buses b(total);
    const int count = static_cast<int>(sections.size());
    for (int i = 0; i < count; ++i) {
        render_section(b, sections[i]);
        report(progress_on_terminal, 5 + 45 * (i + 1) / count, "synthesising");
    }
    ping_pong(b.lead, 0.3, 0.35);
    for (long i = 0; i < total; ++i) {
        b.wet.l[i] += b.lead.l[i];
        b.wet.r[i] += b.lead.r[i];
    }
    std::vector<float>().swap(b.lead.l);
    std::vector<float>().swap(b.lead.r);
    reverb(b.wet, b.dry, 1.0);
    report(progress_on_terminal, 60, "mixing");

    // The mix goes into the dry bus's memory, which becomes the master.
    std::vector<float>& left = b.dry.l;
    std::vector<float>& right = b.dry.r;
    // The opening swells out of silence; the end fades away over the last 2.4 s, silent for the
    // last 0.15 s.
    const long fade_from = at_time(length - 2.4), fade_to = at_time(length - 0.15);
    for (long i = 0; i < total; ++i) {
        const double t = static_cast<double>(i) / rate;
        double g = std::min(1.0, 0.2 + 0.8 * t / 4.0) * std::min(1.0, t / 0.05);
        if (i >= fade_from) g *= std::max(0.0, static_cast<double>(fade_to - i) / (fade_to - fade_from));
        left[i] = static_cast<float>((0.55 * left[i] + b.wet.l[i]) * g);
        right[i] = static_cast<float>((0.55 * right[i] + b.wet.r[i]) * g);
    }
    std::vector<float>().swap(b.wet.l);
    std::vector<float>().swap(b.wet.r);

    // Loudness to the target, peaks under the ceiling; limiting lowers the loudness a little,
    // so the two steps repeat until both hold.
    const double ceiling = db_to_gain(ceiling_db);
    double loudness = integrated_loudness(left, right, rate);
    for (int round = 0; round < 4 && (round == 0 || std::fabs(loudness - target_lufs) > 0.05); ++round) {
        const double gain = db_to_gain(target_lufs - loudness);
        for (long i = 0; i < total; ++i) {
            left[i] = static_cast<float>(left[i] * gain);
            right[i] = static_cast<float>(right[i] * gain);
        }
        limit_peaks(left, right, ceiling, at_time(0.004), at_time(0.12));
        loudness = integrated_loudness(left, right, rate);
        report(progress_on_terminal, 62 + 3 * round, "normalising");
    }

    std::vector<std::int16_t> pcm(2 * static_cast<std::size_t>(total));
    for (long i = 0; i < total; ++i) {
        pcm[2 * i] = static_cast<std::int16_t>(std::lround(std::clamp(left[i] * 32767.0, -32767.0, 32767.0)));
        pcm[2 * i + 1] = static_cast<std::int16_t>(std::lround(std::clamp(right[i] * 32767.0, -32767.0, 32767.0)));
    }
    const std::vector<std::uint8_t> mp3 = encode_mp3(pcm, rate, 192, [&](double f) {
        report(progress_on_terminal, 75 + static_cast<int>(24 * f), "encoding");
    }, error);
    if (mp3.empty()) return false;

    if (!output_write_file(path, mp3.data(), mp3.size(), true, error)) return false;
    report(progress_on_terminal, 100, "done");
    return true;
}
