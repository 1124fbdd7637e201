// draw_reference.h -- an animation drawn the plain way (reference rotation, byte-by-byte
// transparent copy); the yardstick that tests and benchmarks hold draw_animation to.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "anim/animation.h"
#include "anim/track.h"
#include "image/bitmap.h"
#include "rotate_reference.h"

// Copies every nonzero pixel of src onto dst with src's top-left corner at (x, y), testing each
// pixel against dst's edges.
inline void transparent_copy_reference(const Bitmap* src, Bitmap* dst, std::int64_t x, std::int64_t y)
{
    for (std::int64_t j = 0; j < src->height; ++j) {
        const std::int64_t ty = y + j;
        if (ty < 0 || ty >= dst->height)
            continue;
        for (std::int64_t i = 0; i < src->width; ++i) {
            const std::int64_t tx = x + i;
            const std::uint8_t v = src->rows[j][i];
            if (tx >= 0 && tx < dst->width && v != 0)
                dst->rows[ty][tx] = v;
        }
    }
}

// The square an object turns in, as a bitmap of its own: its picture at its place, 0 around it.
inline Bitmap* object_square(const AnimObject& o)
{
    Bitmap* square = bitmap_create(o.outline.width, o.outline.height, nullptr);
    for (std::int32_t r = 0; r < o.picture->height; ++r)
        std::memcpy(square->rows[o.outline.picture_y + r] + o.outline.picture_x, o.picture->rows[r],
                    std::size_t(o.picture->width));
    return square;
}

// A square of the given size to turn a sprite into, kept from one call to the next (the
// benchmarks time this reading, which should not pay for an allocation per object).
inline Bitmap* reference_square(std::int32_t width, std::int32_t height)
{
    struct Kept {
        Bitmap* bitmap = nullptr;
        ~Kept() { bitmap_free(bitmap); }
    };
    thread_local Kept kept;
    if (!kept.bitmap || kept.bitmap->width != width || kept.bitmap->height != height) {
        bitmap_free(kept.bitmap);
        kept.bitmap = bitmap_create(width, height, nullptr);
    }
    return kept.bitmap;
}

// What draw_animation must leave in the target: the visible objects of frame index trunc(frame)
// (clamped into the animation's frames, 0 for NaN) in slot order, each evaluated at frame,
// turned into a bitmap of its square's size and copied at its truncated position; objects whose
// values cannot be placed are skipped.
inline void draw_animation_reference(Animation* animation, Bitmap* target, float frame)
{
    if (animation->frame_count <= 0)
        return;
    int n = 0;
    if (frame >= static_cast<float>(animation->frame_count))
        n = animation->frame_count - 1;
    else if (frame >= 1.0f)
        n = static_cast<int>(frame);
    for (int j = 1; j < animation->object_count; ++j) {
        AnimObject& o = animation->objects[j];
        if (o.hidden[n])
            continue;
        float x, y, angle;
        track_eval(&o.track, frame, &x, &y, &angle);
        constexpr float limit = 2147483648.0f;
        if (!std::isfinite(angle) || !(x > -limit && x < limit && y > -limit && y < limit))
            continue;
        // A picture that fills its square serves as it is (the benchmarks' objects do).
        const bool whole = o.picture->width == o.outline.width && o.picture->height == o.outline.height;
        Bitmap* sprite = whole ? o.picture : object_square(o);
        Bitmap* square = reference_square(sprite->width, sprite->height);
        rotate_bitmap_reference(square, sprite, angle);
        if (!whole)
            bitmap_free(sprite);
        transparent_copy_reference(square, target, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    }
}
