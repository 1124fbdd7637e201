// scene.cpp -- sampling motion into frames, jointed figures, .ani encoding.
#include "rigging/scene.h"

#include <cassert>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "ani_file.h"
#include "rigging/motion.h"

namespace {

RigPicture rig_picture(const Picture& p) { return {p.img.w, p.img.h}; }

}  // namespace

// Slots are 1-based, so slot k lives at slots_[k - 1]. rig_place turns the picture point `at`, set
// at `world` and turned by `angle`, into the stored top-left corner and turn. A second placement
// of the same object in one moment trips the assert.
void Frame::place(int slot, Vec2 world, double angle, Vec2 at)
{
    assert(slot >= 1 && slot <= static_cast<int>(slots_.size()));
    Placed& o = slots_[slot - 1];
    assert(!o.placed && "an object placed twice in one moment");
    const Picture& pic = builder_->picture(builder_->scene_.objects[slot - 1].name);
    const RigPlacement p = rig_place(rig_picture(pic), world, angle, at);
    o.placed = true;
    o.x = p.x;
    o.y = p.y;
    o.angle = p.angle;
}

// An empty point name means the picture's centre: a 40 by 60 picture is placed by (20, 30).
void Frame::place(int slot, Vec2 world, double angle, const std::string& point)
{
    const Picture& pic = builder_->picture(builder_->scene_.objects[slot - 1].name);
    const Vec2 at = point.empty() ? Vec2{pic.img.w / 2.0, pic.img.h / 2.0} : pic.point(point);
    place(slot, world, angle, at);
}

// Hiding only sets the flag. The object still counts as unplaced until place or pose reaches it,
// so sample throws for a hidden object that was never placed.
void Frame::hide(int slot, bool hidden) { slots_[slot - 1].hidden = hidden; }

Vec2 screen_point(const Picture& pic, double x, double y, double angle, Vec2 point)
{
    return rig_screen_point(rig_picture(pic), {x, y, angle}, point);
}

// The slot must already be placed in this moment, so motion has to place or pose a piece before
// asking where its points land.
Vec2 Frame::where(int slot, const std::string& point) const
{
    const Placed& o = slots_[slot - 1];
    assert(o.placed);
    const Picture& pic = builder_->picture(builder_->scene_.objects[slot - 1].name);
    return screen_point(pic, o.x, o.y, o.angle, pic.point(point));
}

double Frame::turn_of(int slot) const { return slots_[slot - 1].angle; }

double Frame::wave(double period, double phase) const { return ::wave(show_t_, period, phase); }

double Frame::hop(double period, double phase) const { return ::hop(show_t_, period, phase); }

// Out-of-range frames are clamped. With 100 frames, -1 becomes 0 and 120 becomes 99.
double Frame::time_at(double f) const
{
    return builder_->time_of_frame(std::clamp(f, 0.0, builder_->frame_count() - 1.0));
}

// The count at the key before this moment is the reference, and quarter-frame samples from this
// key to two keys on are compared with it. At frame 10.5 the reference is frame 9, and frames 10,
// 10.25 and so on up to 12 are checked (9 samples).
bool Frame::jump_near(const std::function<long(double)>& piece) const
{
    const double key = std::floor(frame);
    const long first = piece(time_at(key - 1));
    for (double k = key; k <= key + 2; k += 0.25)
        if (piece(time_at(k)) != first) return true;
    return false;
}

// rig_pose returns one placement per piece, in the order the pieces were added. info.slots maps
// each one back to its object slot, so every posed piece counts as placed. The figure's pose is
// also kept for the stored frame.
void Frame::pose(int figure, Vec2 root, const std::vector<double>& angles)
{
    const FigureInfo& info = builder_->scene_.figures.at(figure);
    assert(angles.size() == info.rig.size());
    std::vector<RigPlacement> placed;
    rig_pose(info.rig, root, angles, &placed);
    for (std::size_t k = 0; k < placed.size(); ++k) {
        Placed& o = slots_[info.slots[k] - 1];
        assert(!o.placed && "an object placed twice in one moment");
        o.placed = true;
        o.x = placed[k].x;
        o.y = placed[k].y;
        o.angle = placed[k].angle;
    }
    poses_[figure] = {true, root, angles};
}

SceneBuilder::SceneBuilder(const SceneSlot& slot, const ScenePalette& palette) : slot_(slot)
{
    scene_.index = slot.index;
    scene_.name = slot.name;
    scene_.frame_count = slot.frame_count;
    scene_.palette = palette;
}

void SceneBuilder::picture(const std::string& name, const Picture& picture)
{
    // Names are limited to ani_name_size because encode_ani copies them into a fixed-size record
    // field.
    assert(!name.empty() && name.size() <= std::size_t(ani_name_size));
    scene_.pictures[name] = picture;
}

const Picture& SceneBuilder::picture(const std::string& name) const { return scene_.pictures.at(name); }

// The picture must be registered first. The returned slot is the new object count, so the first
// object is slot 1, and slot order is drawing order.
int SceneBuilder::object(const std::string& picture_name)
{
    if (!scene_.pictures.count(picture_name)) throw std::logic_error("no picture " + picture_name);
    SceneObject o;
    o.name = picture_name;
    scene_.objects.push_back(o);
    return static_cast<int>(scene_.objects.size());
}

// The root has only a pivot and no parent. Figures are numbered from 0, unlike slots, which start
// at 1.
int SceneBuilder::figure(const std::string& name, int root_slot, const std::string& pivot)
{
    const Picture& pic = picture(scene_.objects[root_slot - 1].name);
    RigPiece root;
    root.picture = rig_picture(pic);
    root.pivot = pivot.empty() ? Vec2{pic.img.w / 2.0, pic.img.h / 2.0} : pic.point(pivot);
    scene_.figures.push_back({name, {root_slot}, {root}, {}});
    return static_cast<int>(scene_.figures.size()) - 1;
}

void SceneBuilder::joint(int figure, int slot, const std::string& pivot, int parent_slot,
                         const std::string& anchor)
{
    FigureInfo& info = scene_.figures.at(figure);
    const auto parent = std::find(info.slots.begin(), info.slots.end(), parent_slot);
    if (parent == info.slots.end()) throw std::logic_error("joint to a piece outside the figure");
    const Picture& pic = picture(scene_.objects[slot - 1].name);
    RigPiece piece;
    piece.picture = rig_picture(pic);
    piece.parent = static_cast<int>(parent - info.slots.begin());
    piece.pivot = pivot.empty() ? Vec2{pic.img.w / 2.0, pic.img.h / 2.0} : pic.point(pivot);
    piece.anchor = picture(scene_.objects[parent_slot - 1].name).point(anchor);
    info.slots.push_back(slot);
    info.rig.push_back(piece);
    scene_.joints.push_back({parent_slot, slot, piece.anchor, piece.pivot});
}

// Resets the whole Frame so that nothing placed at one moment carries into the next.
void SceneBuilder::start(double frame, Frame& out) const
{
    out = Frame{};
    out.builder_ = this;
    out.frame = frame;
    out.show_t_ = show_time_of_frame(slot_, frame);
    out.t = time_of_frame(frame);
    out.slots_.assign(scene_.objects.size(), {});
    out.poses_.assign(scene_.figures.size(), {});
}

// After the motion runs, every object must be placed. The error names the first unplaced one by
// its 1-based slot.
void SceneBuilder::sample(const std::function<void(Frame&)>& motion, double frame, Frame& out) const
{
    start(frame, out);
    motion(out);
    for (std::size_t k = 0; k < out.slots_.size(); ++k)
        if (!out.slots_[k].placed)
            throw std::logic_error(scene_.name + ": object " + std::to_string(k + 1) + " not placed");
}

// This skips sample's check, so the motion may leave objects unrelated to `slot` unplaced.
Vec2 SceneBuilder::where_at(const std::function<void(Frame&)>& motion, double frame, int slot,
                            const std::string& point) const
{
    Frame out;
    start(frame, out);
    motion(out);
    return out.where(slot, point);
}

// scene_ is copied, so build leaves the builder unchanged and can run again. Each whole frame
// stores positions through rig_stored_position. The half-frame sample after each frame except the
// last fills the mid arrays with unrounded floats, giving frame_count - 1 entries.
Scene SceneBuilder::build(const std::function<void(Frame&)>& motion)
{
    Scene scene = scene_;
    const int f = scene.frame_count;
    Frame fr;
    for (int j = 0; j < f; ++j) {
        sample(motion, j, fr);
        for (std::size_t k = 0; k < scene.objects.size(); ++k) {
            SceneObject& o = scene.objects[k];
            o.x.push_back(rig_stored_position(fr.slots_[k].x));
            o.y.push_back(rig_stored_position(fr.slots_[k].y));
            o.angle.push_back(static_cast<float>(fr.slots_[k].angle));
            o.hidden.push_back(fr.slots_[k].hidden ? 1 : 0);
        }
        for (std::size_t k = 0; k < scene.figures.size(); ++k) scene.figures[k].poses.push_back(fr.poses_[k]);
        if (j + 1 == f) break;
        sample(motion, j + 0.5, fr);
        for (std::size_t k = 0; k < scene.objects.size(); ++k) {
            SceneObject& o = scene.objects[k];
            o.mid_x.push_back(static_cast<float>(fr.slots_[k].x));
            o.mid_y.push_back(static_cast<float>(fr.slots_[k].y));
            o.mid_angle.push_back(static_cast<float>(fr.slots_[k].angle));
        }
    }
    return scene;
}

std::vector<std::uint8_t> encode_ani(const Scene& scene)
{
    AniFile file;
    assert(scene.name.size() < std::size_t(ani_folder_size));
    std::memcpy(file.folder, scene.name.data(), scene.name.size());
    file.frame_count = static_cast<std::uint16_t>(scene.frame_count);
    // The count written is one more than the scene's objects. Only names and per-frame x, y, turn
    // and hidden flags are written; mid values, joints and figures are not.
    file.object_count = static_cast<std::uint16_t>(scene.objects.size() + 1);
    for (const SceneObject& o : scene.objects) {
        AniRecord r;
        assert(o.name.size() <= std::size_t(ani_name_size));
        std::memcpy(r.name, o.name.data(), o.name.size());
        for (float v : o.x) r.x.push_back(ani_float_bits(v));
        for (float v : o.y) r.y.push_back(ani_float_bits(v));
        for (float v : o.angle) r.angle.push_back(ani_float_bits(v));
        r.hidden = o.hidden;
        file.objects.push_back(std::move(r));
    }
    return ani_file_encode(file);
}
