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

// Where the show turns a square of side s: the pixel-index centre s / 2, which in continuous
// pixel coordinates (pixel i covering [i, i + 1)) sits half a pixel further.
double turn_centre(int s) { return s / 2 + 0.5; }

Vec2 square_offset(const Picture& p)
{
    const int s = animation_square_side(p.img.w, p.img.h);
    return {static_cast<double>((s - p.img.w) / 2), static_cast<double>((s - p.img.h) / 2)};
}

}  // namespace

void Frame::place(int slot, Vec2 world, double angle, Vec2 at)
{
    assert(slot >= 1 && slot <= static_cast<int>(slots_.size()));
    Placed& o = slots_[slot - 1];
    assert(!o.placed && "an object placed twice in one moment");
    const Picture& pic = builder_->picture(builder_->scene_.objects[slot - 1].name);
    const int s = animation_square_side(pic.img.w, pic.img.h);
    const double c = turn_centre(s);
    const Vec2 q = at + square_offset(pic);
    const Vec2 top_left = world - Vec2{c, c} - rotate_units(q - Vec2{c, c}, angle);
    o.placed = true;
    o.x = top_left.x;
    o.y = top_left.y;
    o.angle = angle;
}

void Frame::place(int slot, Vec2 world, double angle, const std::string& point)
{
    const Picture& pic = builder_->picture(builder_->scene_.objects[slot - 1].name);
    const Vec2 at = point.empty() ? Vec2{pic.img.w / 2.0, pic.img.h / 2.0} : pic.point(point);
    place(slot, world, angle, at);
}

void Frame::hide(int slot, bool hidden) { slots_[slot - 1].hidden = hidden; }

Vec2 screen_point(const Picture& pic, double x, double y, double angle, Vec2 point)
{
    const double c = turn_centre(animation_square_side(pic.img.w, pic.img.h));
    const Vec2 q = point + square_offset(pic);
    return Vec2{x + c, y + c} + rotate_units(q - Vec2{c, c}, angle);
}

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

double Frame::time_at(double f) const
{
    return builder_->time_of_frame(std::clamp(f, 0.0, builder_->frame_count() - 1.0));
}

bool Frame::jump_near(const std::function<long(double)>& piece) const
{
    const double key = std::floor(frame);
    const long first = piece(time_at(key - 1));
    for (double k = key; k <= key + 2; k += 0.25)
        if (piece(time_at(k)) != first) return true;
    return false;
}

void Frame::pose(int figure, Vec2 root, const std::vector<double>& angles)
{
    const auto& rig = builder_->rigs_.at(figure);
    assert(angles.size() == rig.pieces.size());
    std::vector<double> turn(rig.pieces.size());
    for (std::size_t k = 0; k < rig.pieces.size(); ++k) {
        const auto& piece = rig.pieces[k];
        if (piece.parent_piece < 0) {
            turn[k] = angles[k];
            place(piece.slot, root, turn[k], piece.pivot);
            continue;
        }
        const auto& parent = rig.pieces[piece.parent_piece];
        turn[k] = turn[piece.parent_piece] + angles[k];
        place(piece.slot, where(parent.slot, piece.anchor), turn[k], piece.pivot);
    }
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
    assert(!name.empty() && name.size() <= std::size_t(ani_name_size));
    scene_.pictures[name] = picture;
}

const Picture& SceneBuilder::picture(const std::string& name) const { return scene_.pictures.at(name); }

int SceneBuilder::object(const std::string& picture_name)
{
    if (!scene_.pictures.count(picture_name)) throw std::logic_error("no picture " + picture_name);
    SceneObject o;
    o.name = picture_name;
    scene_.objects.push_back(o);
    return static_cast<int>(scene_.objects.size());
}

int SceneBuilder::figure(const std::string& name, int root_slot, const std::string& pivot)
{
    rigs_.push_back({name, {{root_slot, -1, pivot, ""}}});
    scene_.figures.push_back({name, {root_slot}});
    return static_cast<int>(rigs_.size()) - 1;
}

void SceneBuilder::joint(int figure, int slot, const std::string& pivot, int parent_slot,
                         const std::string& anchor)
{
    Rig& rig = rigs_.at(figure);
    int parent_piece = -1;
    for (std::size_t k = 0; k < rig.pieces.size(); ++k)
        if (rig.pieces[k].slot == parent_slot) parent_piece = static_cast<int>(k);
    if (parent_piece < 0) throw std::logic_error("joint to a piece outside the figure");
    rig.pieces.push_back({slot, parent_piece, pivot, anchor});
    scene_.figures[figure].slots.push_back(slot);
    scene_.joints.push_back({parent_slot, slot,
                             picture(scene_.objects[parent_slot - 1].name).point(anchor),
                             picture(scene_.objects[slot - 1].name).point(pivot)});
}

void SceneBuilder::start(double frame, Frame& out) const
{
    out = Frame{};
    out.builder_ = this;
    out.frame = frame;
    out.show_t_ = show_time_of_frame(slot_, frame);
    out.t = time_of_frame(frame);
    out.slots_.assign(scene_.objects.size(), {});
}

void SceneBuilder::sample(const std::function<void(Frame&)>& motion, double frame, Frame& out) const
{
    start(frame, out);
    motion(out);
    for (std::size_t k = 0; k < out.slots_.size(); ++k)
        if (!out.slots_[k].placed)
            throw std::logic_error(scene_.name + ": object " + std::to_string(k + 1) + " not placed");
}

Vec2 SceneBuilder::where_at(const std::function<void(Frame&)>& motion, double frame, int slot,
                            const std::string& point) const
{
    Frame out;
    start(frame, out);
    motion(out);
    return out.where(slot, point);
}

Scene SceneBuilder::build(const std::function<void(Frame&)>& motion)
{
    Scene scene = scene_;
    const int f = scene.frame_count;
    Frame fr;
    for (int j = 0; j < f; ++j) {
        sample(motion, j, fr);
        for (std::size_t k = 0; k < scene.objects.size(); ++k) {
            SceneObject& o = scene.objects[k];
            o.x.push_back(static_cast<float>(fr.slots_[k].x));
            o.y.push_back(static_cast<float>(fr.slots_[k].y));
            o.angle.push_back(static_cast<float>(fr.slots_[k].angle));
            o.hidden.push_back(fr.slots_[k].hidden ? 1 : 0);
        }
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
