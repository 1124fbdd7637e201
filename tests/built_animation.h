// built_animation.h -- animations assembled in memory (squares, keys, visibility) without a
// package, for renderer tests and benchmarks of many or large objects.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "anim/animation.h"
#include "anim/track.h"
#include "image/bitmap.h"
#include "rotate_reference.h"

// A key of a position track at frame f; the spline parameters are 0, as the loader leaves them.
inline TrackKey built_key(float f, float x, float y, float angle)
{
    TrackKey k;
    std::memset(&k, 0, sizeof k);
    k.frame = f;
    k.value[0] = x;
    k.value[1] = y;
    k.value[2] = angle;
    return k;
}

// Owns everything the Animation record points to. Objects are added in slot order (slot 0 is
// the unused one); the record is usable after finish().
struct BuiltAnimation {
    Animation animation{};
    std::vector<AnimObject> objects;
    std::vector<std::vector<TrackKey>> keys;
    std::vector<std::vector<std::uint8_t>> hidden;

    explicit BuiltAnimation(int frame_count) : objects(1), keys(1), hidden(1)
    {
        std::memset(&objects[0], 0, sizeof(AnimObject));
        animation.frame_count = frame_count;
        hidden[0].assign(std::size_t(frame_count), 1);
    }
    BuiltAnimation(const BuiltAnimation&) = delete;
    BuiltAnimation& operator=(const BuiltAnimation&) = delete;
    ~BuiltAnimation()
    {
        for (AnimObject& o : objects)
            bitmap_free(o.picture);
    }

    // A new object whose picture is a whole side x side square (filled by the caller through the
    // returned bitmap), one key per entry of object_keys and the frames' visibility (empty:
    // visible in every frame). The track is set up as the loader does.
    Bitmap* add(int side, std::vector<TrackKey> object_keys, std::vector<std::uint8_t> object_hidden = {})
    {
        AnimObject o;
        std::memset(&o, 0, sizeof o);
        o.picture = bitmap_create(side, side, nullptr);
        if (object_hidden.empty())
            object_hidden.assign(std::size_t(animation.frame_count), 0);
        keys.push_back(std::move(object_keys));
        hidden.push_back(std::move(object_hidden));
        o.track = KeyTrack{keys.back().data(), static_cast<std::int32_t>(keys.back().size()), 0, 0};
        track_setup(&o.track);
        objects.push_back(o);
        return o.picture;
    }

    // The squares hold their final pictures by now: their outlines are found as the loader finds
    // them.
    Animation* finish()
    {
        for (std::size_t k = 0; k < objects.size(); ++k) {
            objects[k].hidden = hidden[k].data();
            objects[k].track.keys = keys[k].data();
            if (objects[k].picture)
                objects[k].outline = square_outline(objects[k].picture);
        }
        animation.object_count = static_cast<std::int32_t>(objects.size());
        animation.objects = objects.data();
        return &animation;
    }
};
