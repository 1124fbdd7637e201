// scene.h -- one animation of the show as the generator builds it: pictures, objects sampled per
// frame from motion written against scene time (seconds since the scene's start), jointed figures,
// and the .ani encoding.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "anim/animation.h"
#include "painting/draw.h"
#include "painting/geom.h"
#include "painting/palette.h"
#include "rig/rig.h"
#include "show_table.h"
#include "rigging/staging.h"

struct SceneObject {
    std::string name;                    // object name = picture name, at most 9 characters
    std::vector<float> x, y, angle;      // per frame: work square's top-left corner, turn
    std::vector<std::uint8_t> hidden;    // per frame, 1 = not drawn
    // Where the motion wants the object half way between frames j and j + 1 (F - 1 entries), so a
    // check can compare the spline the show draws with the intended path.
    std::vector<float> mid_x, mid_y, mid_angle;
};

// Two pieces of a jointed figure meet where parent_point of the parent's picture and child_point
// of the child's picture (both in picture pixels) land on the same screen spot.
struct Joint {
    int parent_slot;
    int child_slot;
    Vec2 parent_point;
    Vec2 child_point;
};

// A figure's pose at one stored frame, as the motion gave it to Frame::pose: what the figure
// text of the scene keys (figure_export.h).
struct FigurePoseKey {
    bool posed = false;                  // false: the motion placed the pieces one by one
    Vec2 root;
    std::vector<double> angles;          // [0] the root's turn, then each piece's relative to its parent
};

struct FigureInfo {
    std::string name;
    std::vector<int> slots;              // every piece, root first
    std::vector<RigPiece> rig;           // the same pieces as rig_pose takes them
    std::vector<FigurePoseKey> poses;    // one per stored frame
};

struct Scene {
    int index = 0;                       // in show_table()
    std::string name;                    // folder and entry stem, at most 8 characters
    int frame_count = 0;
    ScenePalette palette;
    std::map<std::string, Picture> pictures;
    std::vector<SceneObject> objects;    // objects[k - 1] is slot k
    std::vector<Joint> joints;
    std::vector<FigureInfo> figures;
    Staging staging;
};

// What the motion function sees at one sampled moment and the calls it makes: every object must
// be placed exactly once per moment; hiding is optional and applies to whole frames.
class Frame {
public:
    double t = 0;                         // scene time: seconds since the scene's start
    double frame = 0;                     // fractional frame of the animation at t

    // Puts the picture point `at` (picture pixels) of the object at screen point `world`, turned
    // by `angle` about that point.
    void place(int slot, Vec2 world, double angle, Vec2 at);
    // The same with a named point of the picture ("" = its centre).
    void place(int slot, Vec2 world, double angle, const std::string& point = "");
    // Poses a jointed figure: its root's pivot at `root`, angles[0] the root's own turn, then one
    // turn per further piece relative to its parent, in the order the pieces were added.
    void pose(int figure, Vec2 root, const std::vector<double>& angles);
    void hide(int slot, bool hidden = true);

    // Screen position of a named point of a posed figure piece (for props that follow a hand).
    Vec2 where(int slot, const std::string& point) const;
    double turn_of(int slot) const;

    // A sway (wave) or a hop (hop) that runs through the scene, as motion.h's, kept to the show's
    // clock rather than the scene's: one on the beat stays on the music's beat wherever the scene
    // begins, and moving a scene leaves every other scene's motion as it was. Motion timed from
    // something in the scene uses wave(t - when, ...) and hop(t - when, ...) instead.
    double wave(double period, double phase = 0.0) const;
    double hop(double period, double phase = 0.0) const;

    // Scene time of another frame of this animation (clamped to the first and last frame).
    double time_at(double frame) const;
    // True when piece(t), a count of jumps made by some motion up to scene time t, changes
    // anywhere between the keys that shape the spline segment of this moment (one key before it
    // to one after it). An object that jumps must be hidden then, or the spline smears the jump
    // into its visible path.
    bool jump_near(const std::function<long(double)>& piece) const;

private:
    friend class SceneBuilder;
    struct Placed {
        bool placed = false, hidden = false;
        double x = 0, y = 0, angle = 0;
    };
    const class SceneBuilder* builder_ = nullptr;
    double show_t_ = 0;                   // the show time of this moment, for wave and hop
    std::vector<Placed> slots_;
    std::vector<FigurePoseKey> poses_;    // per figure
};

class SceneBuilder {
public:
    // The scene of the table's slot: its name, frame count and times.
    SceneBuilder(const SceneSlot& slot, const ScenePalette& palette);

    int frame_count() const { return slot_.frame_count; }
    // Scene time at which the scene shows fractional frame `frame` (0 up to its frame count).
    double time_of_frame(double frame) const { return scene_time_of_frame(slot_, frame); }

    void picture(const std::string& name, const Picture& picture);
    const Picture& picture(const std::string& name) const;
    // A new object slot (drawn after every earlier one) showing the named picture.
    int object(const std::string& picture_name);
    // A jointed figure; pieces are added root first, each joined to an earlier piece.
    int figure(const std::string& name, int root_slot, const std::string& pivot);
    void joint(int figure, int slot, const std::string& pivot, int parent_slot, const std::string& anchor);

    Scene build(const std::function<void(Frame&)>& motion);
    // Where a named point of a piece lands at fractional frame `frame` when `motion` (which need
    // place only what that piece hangs on) is sampled there: for motion aimed at where something
    // will be at another moment, as a ball at the racket that will strike it.
    Vec2 where_at(const std::function<void(Frame&)>& motion, double frame, int slot, const std::string& point) const;
    Staging& staging() { return scene_.staging; }

private:
    friend class Frame;
    void start(double frame, Frame& out) const;   // a moment with nothing placed yet
    void sample(const std::function<void(Frame&)>& motion, double frame, Frame& out) const;

    SceneSlot slot_;
    Scene scene_;
};

// Where the picture point `point` of an object lands on the screen when its square's top-left
// corner is at (x, y) and it is turned by `angle`.
Vec2 screen_point(const Picture& picture, double x, double y, double angle, Vec2 point);

// The .ani bytes of a scene.
std::vector<std::uint8_t> encode_ani(const Scene& scene);
