// figure_compile.cpp -- posing a figure text's figures at the stored frames of its animation.
#include "figure_compile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Scans figures in order and returns the first key of any figure within figure_key_snap of t, or t
// itself when none is that close. Example: t = 0.49995 with a key at 0.5 gives 0.5.
double snapped(const FigureText& text, double t)
{
    for (const FigureModel& m : text.figures)
        for (const double key : m.key_times)
            if (std::fabs(key - t) <= figure_key_snap) return key;
    return t;
}

// Takes back() of each figure's keys. read_keys requires at least one key per figure and keeps
// them ascending, so back() is the latest key.
double last_key(const FigureText& text)
{
    double last = 0;
    for (const FigureModel& m : text.figures) last = std::max(last, m.key_times.back());
    return last;
}

}  // namespace

// Scenes come in order. start is taken from the first scene that plays the entry and end from the
// last one. An entry no row plays (animation < 0) leaves both at 0. Example: scenes 2–5 s and 8–10
// s give start 2 and a span of 8.
double figure_span(const RunningOrder& order, const std::string& entry, double* start_out)
{
    const int animation = running_order_animation(order, entry);
    double start = 0, end = 0;
    bool first = true;
    for (const RunningOrderScene& s : running_order_scenes(order)) {
        if (animation < 0 || s.animation != animation) continue;
        if (first) start = s.start;
        first = false;
        end = s.end;
    }
    if (start_out) *start_out = start;
    return end - start;
}

FigureFrames figure_frames(const FigureText& text, const RunningOrder& order, const std::string& entry)
{
    FigureFrames f;
    const int animation = running_order_animation(order, entry);
    if (animation < 0) {
        // The snap is subtracted so that a last key landing a rounding above a whole frame adds no
        // frame. Example: last key 2 s at 24 fps gives ceil(48 − 0.0001) + 1 = 49 frames, 0 to 48,
        // and the last is exactly 2 s.
        f.wanted = std::max(2.0, std::ceil(last_key(text) * text.fps - figure_key_snap) + 1);
        // count stays 0 and times stays empty; figure_compile reports the case from wanted.
        if (f.wanted > 65535) return f;
        f.count = static_cast<int>(f.wanted);
        for (int j = 0; j < f.count; ++j) f.times.push_back(snapped(text, j / text.fps));
        return f;
    }
    f.played = true;
    double start = 0;
    const double span = figure_span(order, entry, &start);
    // Example: an 8 s span at 12.5 fps gives 100 frames.
    f.wanted = std::max(2.0, std::round(span * text.fps));
    if (f.wanted > 65535) return f;
    f.count = static_cast<int>(f.wanted);
    for (int j = 0; j < f.count; ++j) {
        const std::vector<double> shown = running_order_frame_times(order, animation, j, f.count);
        // Times are kept relative to the first scene's start. A frame no row shows falls back to
        // even steps across the span.
        f.times.push_back(snapped(text, shown.empty() ? j * span / f.count : shown.front() - start));
    }
    return f;
}

// Builds one rig per figure, with pieces in their text order, so indexes match
// FigurePose::placements. It stops at the first picture size_of cannot give.
int figure_rigs(const FigureText& text, const std::string& shown,
                const std::function<bool(const std::string& picture, RigPicture* size)>& size_of,
                std::vector<std::vector<RigPiece>>* out, std::string* error)
{
    out->clear();
    for (const FigureModel& m : text.figures) {
        std::vector<RigPiece> rig;
        for (const FigurePiece& p : m.pieces) {
            RigPiece r;
            if (!size_of(p.picture, &r.picture)) {
                *error = shown + ":" + std::to_string(p.line) + ": " + p.field + ": the picture " + text.folder + "/" +
                         p.picture + ".png is missing; draw it, or name a picture of the folder";
                return 0;
            }
            r.parent = p.parent;
            // Without a written pivot the piece turns about its picture's centre; a 40x30 picture
            // pivots at (20, 15).
            r.pivot = p.pivot_centre ? RigPoint{r.picture.width / 2.0, r.picture.height / 2.0} : p.pivot;
            r.anchor = p.anchor;
            rig.push_back(r);
        }
        out->push_back(std::move(rig));
    }
    return 1;
}

// Each track is evaluated at t. A track with no keys counts as 0, which leaves a piece unturned
// and an unkeyed figure shown.
void figure_pose(const FigureText& text, const std::vector<std::vector<RigPiece>>& rigs, double t, FigurePose* out)
{
    out->placements.resize(text.figures.size());
    out->hidden.assign(text.figures.size(), false);
    std::vector<double> angles;
    for (std::size_t f = 0; f < text.figures.size(); ++f) {
        const FigureModel& m = text.figures[f];
        const auto value = [t](const std::vector<RigKey>& track) { return track.empty() ? 0.0 : rig_track_value(track, t); };
        angles.assign(m.pieces.size(), 0.0);
        // Piece 0 turns by the figure's "turn" track; angles[0] is never read, since read_keys
        // refuses angles for the root.
        angles[0] = value(m.turn);
        for (std::size_t k = 1; k < m.pieces.size(); ++k) angles[k] = value(m.angles[k]);
        rig_pose(rigs[f], RigPoint{value(m.x), value(m.y)}, angles, &out->placements[f]);
        // hidden keys hold 1 or 0, so any value other than 0 hides the whole figure.
        out->hidden[f] = value(m.hidden) != 0.0;
    }
}

int figure_compile(const FigureText& text, const std::string& shown,
                   const std::function<bool(const std::string& picture, RigPicture* size)>& size_of,
                   const RunningOrder& order, const std::string& entry, AniFile* out, std::string* error,
                   FigureFrames* frames_out)
{
    std::vector<std::vector<RigPiece>> rigs;
    // Pictures are checked before the frame count, so a missing picture is reported even when the
    // frames would also be too many.
    if (!figure_rigs(text, shown, size_of, &rigs, error)) return 0;
    const FigureFrames frames = figure_frames(text, order, entry);
    if (frames.wanted > 65535) {
        char wanted[64];
        std::snprintf(wanted, sizeof wanted, "%.0f", frames.wanted);
        *error = shown + ": " + entry + " would need " + wanted + " stored frames at " +
                 running_order_number(static_cast<float>(text.fps)) +
                 " a second; an animation holds at most 65535: lower \"fps\"";
        return 0;
    }
    AniFile ani;
    // read_root keeps the folder shorter than ani_folder_size, and picture_value keeps each name
    // within ani_name_size, so these copies fit their fields.
    std::memcpy(ani.folder, text.folder.data(), text.folder.size());
    ani.frame_count = static_cast<std::uint16_t>(frames.count);
    ani.object_count = static_cast<std::uint16_t>(text.draw.size() + 1);
    ani.objects.resize(text.draw.size());
    for (std::size_t i = 0; i < text.draw.size(); ++i) {
        const std::string& name = text.figures[text.draw[i].figure].pieces[text.draw[i].piece].picture;
        std::memcpy(ani.objects[i].name, name.data(), name.size());
    }
    FigurePose pose;
    // Every figure is posed once per frame, then each drawn piece appends one key to its object,
    // so each object ends with frames.count keys in frame order.
    for (const double t : frames.times) {
        figure_pose(text, rigs, t, &pose);
        for (std::size_t i = 0; i < text.draw.size(); ++i) {
            const RigPlacement& p = pose.placements[text.draw[i].figure][text.draw[i].piece];
            AniRecord& r = ani.objects[i];
            r.x.push_back(ani_float_bits(static_cast<float>(p.x)));
            r.y.push_back(ani_float_bits(static_cast<float>(p.y)));
            r.angle.push_back(ani_float_bits(static_cast<float>(p.angle)));
            r.hidden.push_back(pose.hidden[text.draw[i].figure] ? 1 : 0);
        }
    }
    *out = std::move(ani);
    // frames is copied out only on success; after a failure *frames_out is left unchanged.
    if (frames_out) *frames_out = frames;
    return 1;
}
