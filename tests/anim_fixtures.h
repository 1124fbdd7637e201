// anim_fixtures.h -- test-side ownership of loaded animations, which the show itself never frees.
#pragma once
#include <cstdlib>
#include <memory>

#include "anim/animation.h"

struct AnimationRelease {
    void operator()(Animation* a) const
    {
        if (!a) return;
        for (int k = 0; k < a->object_count; ++k) {
            AnimObject& o = a->objects[k];
            bitmap_free(o.sprite);
            bitmap_free(o.work);
            std::free(o.hidden);
            std::free(o.x);
            std::free(o.y);
            std::free(o.angle);
            std::free(o.track.keys);
        }
        std::free(a->objects);
        std::free(a);
    }
};
using AnimationPtr = std::unique_ptr<Animation, AnimationRelease>;

inline AnimationPtr load_fixture_animation(const char* entry_name)
{
    return AnimationPtr(load_animation(entry_name));
}
