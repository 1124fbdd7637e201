// figure_export.h -- a generated scene as a figure text (NAME.fig.json, docs/figure-format.md):
// each jointed figure with its pieces and joints and its motion as keys on the root (x, y, turn)
// and the joint angles, every other object as a free object, in the scene's drawing order.
//
// The generator's motion is procedural, so values get a key at every stored frame where the
// straight line between their neighbouring keys would not give them exactly; a value that stays
// put or moves at a steady pace has few keys. The text compiles (figure_compile.h) back into the
// scene's own .ani byte for byte: keys sit on the stored frames' times as the running order gives
// them, turns are written as the degrees that read back as the scene's exact turns, and a free
// object's pivot is the point its square turns about, so its keys are its square's own.
#pragma once
#include <string>

#include "rigging/scene.h"
#include "show/running_order.h"

// The figure text of scene, whose animation plays in order as scene.name + ".ani". 1, or 0 with
// the reason in *error (a scene whose stored frames the text cannot place).
int scene_figure_text(const Scene& scene, const RunningOrder& order, std::string* text, std::string* error);
