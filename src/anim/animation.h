// animation.h -- cut-out animations: the .ani file, its objects and the loader.
#pragma once
#include <cstdint>

#include "anim/track.h"
#include "image/bitmap.h"
#include "image/rotate.h"

// One cut-out object: its picture squares, per-frame values and key track.
struct AnimObject {
    char          name[10];   // the 9 name bytes of the file and a zero byte
    KeyTrack      track;      // (x, y, angle), one key per frame
    Bitmap*       sprite;     // square, picture centred; the rotation source, only read
    RotateOutline outline;    // where the sprite's pixels are, found once by the loader
    Bitmap*       work;       // square of the same side; the renderer does not use it
    std::uint8_t* hidden;     // frame_count bytes, nonzero = not drawn in that frame
    std::int32_t  aux0;
    std::int32_t  aux1;
    float*        x;          // frame_count + 1 floats, the last 0
    float*        y;
    float*        angle;
};

struct Animation {
    std::int32_t frame_count;
    std::int32_t object_count;   // object slots, slot 0 included and unused
    AnimObject*  objects;
    Palette      palette;        // written by every picture decoded for it, in object order
};

// Loads the .ani entry entry_name from the open package, with every object's picture. Null when
// the entry is absent, shorter than its header and records say, has a folder field without its
// zero byte, or names a picture that is missing, cannot be decoded or is too large for its
// squares; nothing is left allocated then.
Animation* load_animation(const char* entry_name);

// Why the last load_animation returned null, as a short phrase ("not in the package", "picture
// baba4/head.pcx is missing", ...); empty after a successful load.
const char* animation_error();

// Releases an animation and everything it owns; fields not allocated yet may be null. The show
// keeps its animations until it ends and never calls this; the loader uses it when a load fails.
// Null is ignored.
void animation_free(Animation* animation);
