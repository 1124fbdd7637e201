// anim_fixtures.h -- test-side ownership of loaded animations, which the show itself never frees.
#pragma once
#include <memory>

#include "anim/animation.h"

struct AnimationRelease {
    void operator()(Animation* a) const { animation_free(a); }
};
using AnimationPtr = std::unique_ptr<Animation, AnimationRelease>;

inline AnimationPtr load_fixture_animation(const char* entry_name)
{
    return AnimationPtr(load_animation(entry_name));
}
