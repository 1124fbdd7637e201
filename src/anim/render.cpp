// render.cpp -- draws one animation at a fractional frame: visibility, track, rotation, blit.
#include "anim/render.h"

#include <cmath>
#include <cstdint>

#include "anim/track.h"
#include "image/rotate.h"

namespace {

// The frame index whose visibility bytes decide, kept inside 0..frame_count-1. The schedule's
// frame is a rounded float and can land exactly on frame_count at the last instant of a row;
// a non-finite frame must not reach the integer conversion, where it has no defined result.
int frame_index(float frame, int frame_count)
{
    if (std::isnan(frame) || frame < 1.0f) return 0;
    if (frame >= static_cast<float>(frame_count)) return frame_count - 1;
    return static_cast<int>(frame);
}

// True, with the truncated position, when x and y convert to 32-bit integers. A damaged file
// can carry values (or produce curves) beyond that range or not a number; such an object lies
// wholly outside any bitmap, so it is not drawn.
bool pixel_position(float x, float y, std::int32_t* px, std::int32_t* py)
{
    constexpr float limit = 2147483648.0f;   // 2^31
    if (!(x > -limit && x < limit && y > -limit && y < limit)) return false;
    *px = static_cast<std::int32_t>(x);
    *py = static_cast<std::int32_t>(y);
    return true;
}

}  // namespace

void draw_animation(Animation* animation, Bitmap* target, float frame)
{
    if (animation->frame_count <= 0) return;
    const int n = frame_index(frame, animation->frame_count);
    for (int j = 1; j < animation->object_count; ++j) {
        AnimObject& o = animation->objects[j];
        if (o.hidden[n]) continue;
        float x, y, angle;
        track_eval(&o.track, frame, &x, &y, &angle, nullptr);
        std::int32_t px, py;
        if (!std::isfinite(angle) || !pixel_position(x, y, &px, &py)) continue;
        rotate_bitmap_onto(o.work, o.sprite, angle, target, px, py);
    }
}
