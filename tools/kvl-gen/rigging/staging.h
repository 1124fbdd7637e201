// staging.h -- what a scene means beyond its pictures and motion, written down by the scene so
// that checks can hold the drawing to it: bodies that must not pass through each other, feet and
// hands that rest on what they push or hold, a curtain that must hide the stage, captions that
// must stay readable, and where the scene is set.
#pragma once
#include <utility>
#include <vector>

#include "display/display.h"
#include "painting/geom.h"

// The show's frame.
constexpr int frame_width = display_width;
constexpr int frame_height = display_height;

// A body that stands on the ground: its pieces (object slots) and the point of one piece that
// rests on the ground, in that piece's picture pixels. The lower that point on the screen, the
// nearer the body. Wherever two bodies' pixels meet, the nearer one must be drawn later and stand
// at least lane_gap pixels nearer: two bodies on one line of the ground would pass through each
// other.
struct Solid {
    std::vector<int> slots;
    int ground_slot = 0;
    Vec2 ground_point;
};
constexpr double lane_gap = 24;

// A point of one object that rests on a point of another without being joined to it, as a foot
// on a pedal or a hand on the handlebars: both points land on the same spot in every frame.
struct Contact {
    int slot_a = 0;
    Vec2 point_a;
    int slot_b = 0;
    Vec2 point_b;
};

// Show-time spans, as scene times in seconds: [first, second] each.
using Spans = std::vector<std::pair<double, double>>;

// A ball struck by a racket at the scene times in `times`: there the centre of whichever ball
// object is drawn lies within hit_reach pixels of the racket's point (the middle of its strings),
// and the ball never stops at the racket: around each hit it covers at least hit_step pixels
// every sixtieth of a second, turning back in one step. A ball may be two objects, one drawn up
// to the hit and one after it, so that the spline can turn it without coming to rest.
struct Hit {
    std::vector<int> balls;
    int racket = 0;
    Vec2 racket_point;
    std::vector<double> times;
};
constexpr double hit_reach = 6;
constexpr double hit_step = 2;
constexpr double hit_window = 0.1;   // seconds either side of a hit that are watched

// A foot that stands: over each span, the point of the object (the ball of the foot) stays where
// it was set down, moving less than stance_slide pixels on the screen.
struct Stance {
    int slot = 0;
    Vec2 point;
    Spans spans;
};
constexpr double stance_slide = 2;

// A point of one object that rests on a line of another, as a boot on its ski: over the spans
// (all the time when there are none) the point lies within rest_gap pixels of the segment from
// line_from to line_to of the other object's picture.
struct Rest {
    int slot = 0;
    Vec2 point;
    int on_slot = 0;
    Vec2 line_from, line_to;
    Spans spans;
};
constexpr double rest_gap = 4;

// A still surface of the scenery, a line on the screen from `from` to `to` (left to right), with
// what must keep to it. The objects in `solid_for` never cross it downward: an object drawn wholly
// above it over its width in one moment never shows pixels below it in the next while it stays
// drawn; it may fall past its ends or behind it as an object not listed. Each tip is a point that
// never goes below it and, over its spans, touches it, as a ski pole planted in the snow.
struct SurfaceTip {
    int slot = 0;
    Vec2 point;
    Spans planted;
};
struct Surface {
    const char* name = "";
    Vec2 from, to;
    std::vector<int> solid_for;
    std::vector<SurfaceTip> tips;
};
constexpr double surface_give = 3;   // pixels an object or a tip may sink into a surface
constexpr double tip_reach = 6;      // a planted tip lies at most this far above it

// A curtain: over the show times in `closed`, its slots cover the whole width of the frame from
// the top down to row `bottom`, and there nothing shows but the curtain and the objects in `keep`
// (things in front of it, such as a caption). At every moment, open, closed or on its way, what
// is not kept goes behind it: wherever the curtain is drawn, the frame shows it or a kept object.
struct Cover {
    std::vector<int> slots;
    std::vector<int> keep;
    int bottom = 0;
    std::vector<std::pair<double, double>> closed;
};

// A caption that is read: from show time `from` on, whenever it is shown, it lies wholly inside
// the frame with caption_margin pixels to spare, and nothing drawn after it covers it but a
// closing curtain (a Cover's slots).
struct Caption {
    int slot = 0;
    double from = 0;
};
constexpr int caption_margin = 16;

// A face: the head piece of a figure (add_person declares every person's). Whatever moves and is
// drawn after it, the figure's own arms and what they hold among it, covers at most face_cover
// of the pixels it shows at any moment, so the viewer always sees who it is. Still scenery and a
// closing curtain (a Cover's slots) are not counted: they hide on purpose.
constexpr double face_cover = 0.15;

// Where a scene is set. An outdoor scene's sky is its palette's colour 0, which every pixel no
// picture covers shows; night falls through the show, so each outdoor sky is no brighter than the
// one before it. A scene set anywhere (not `none`) leaves no part of the frame black.
enum class Setting { none, day, dusk, night, room, stage };

struct Staging {
    Setting setting = Setting::none;
    std::vector<Solid> solids;
    std::vector<Contact> contacts;
    std::vector<Cover> covers;
    std::vector<Caption> captions;
    std::vector<int> faces;
    std::vector<Hit> hits;
    std::vector<Stance> stances;
    std::vector<Rest> rests;
    std::vector<Surface> surfaces;
};
