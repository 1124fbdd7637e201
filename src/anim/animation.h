// animation.h -- cut-out animations: the .ani file, its objects and the loader.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "anim/track.h"
#include "image/bitmap.h"
#include "image/rotate.h"

// The .ani file, little-endian: a header of the pictures' folder (9 bytes, zero-terminated), the
// frame count and the object count (16 bits each; the count includes slot 0, which has no
// record), then one record per object from slot 1 on: its name (9 bytes, zero-padded; all 9 may
// be used), two 16-bit values, frame_count x floats, frame_count y floats, frame_count angle
// floats and frame_count visibility bytes (nonzero = hidden).
constexpr int ani_folder_size = 9;
constexpr int ani_name_size = 9;
constexpr int ani_header_size = ani_folder_size + 2 + 2;
constexpr int ani_record_head_size = ani_name_size + 2 + 2;
constexpr int ani_bytes_per_frame = 3 * 4 + 1;

// Bytes that the header and the records of object_count slots of frame_count frames take.
constexpr long long ani_file_size(long long frame_count, long long object_count)
{
    const long long records = object_count > 0 ? object_count - 1 : 0;
    return ani_header_size + records * (ani_record_head_size + ani_bytes_per_frame * frame_count);
}

// The package entry of an object's picture: "<folder>/<object name>.pcx".
inline std::string ani_picture_name(const std::string& folder, const std::string& object_name)
{
    return folder + "/" + object_name + ".pcx";
}

// The side of the square a w x h picture turns in: one and a half times its larger side, so it
// turns without losing a corner; the picture sits centred, at ((side - w) / 2, (side - h) / 2),
// and the rest of the square is 0 (it is never stored).
constexpr int animation_square_side(int w, int h)
{
    const int m = w > h ? w : h;
    return m + m / 2;
}

// The one rule for a picture's size: its square is turned as a bitmap of its own, so it may be no
// larger than a bitmap may be (bitmap_max_side), which keeps the turn's 16.16 fixed-point source
// positions (rotate_setup) far inside 32 bits. The loader refuses a picture that breaks it, and
// kvl-pack check reports one. The largest side that keeps to it is 10923 (its square is 16384).
constexpr bool animation_picture_fits(int w, int h)
{
    return animation_square_side(w, h) <= bitmap_max_side;
}
constexpr int animation_max_picture_side = (2 * bitmap_max_side + 1) / 3;
static_assert(animation_picture_fits(animation_max_picture_side, 1) &&
              !animation_picture_fits(animation_max_picture_side + 1, 1));

// One cut-out object: its picture, per-frame values and key track.
struct AnimObject {
    char          name[10];   // the 9 name bytes of the file and a zero byte
    KeyTrack      track;      // (x, y, angle), one key per frame
    Bitmap*       picture;    // as decoded; the rotation source, only read
    RotateOutline outline;    // its square (placed and turned by the track) and where its pixels
                              // are, found once by the loader
    std::uint8_t* hidden;     // frame_count bytes, nonzero = not drawn in that frame
    std::int32_t  picture_offset;   // where its picture's entry starts in the package file
    std::int32_t  aux0;       // the record's two 16-bit values, kept as the file holds them;
    std::int32_t  aux1;       // nothing reads them
    float*        x;          // frame_count + 1 floats, the last 0; the track's keys come from them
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
// zero byte, or names a picture that is missing, cannot be decoded or does not fit
// (animation_picture_fits); nothing is left allocated then.
Animation* load_animation(const char* entry_name);

// load_animation with every picture read through but not stored (load_pcx_through): the same
// checks, palette, printed lines and failures, while the pictures' pixels are left unset for
// animation_decode_pictures. Quick, and it touches little memory: for a program that shows
// something before it needs the pictures.
Animation* load_animation_through(const char* entry_name);

// Decodes the pictures of an animation from load_animation_through through stream, a stream over
// the package file (moved about freely). Allocates nothing when the stream has a buffer of its
// own (setvbuf) and has read before. Stops early, with the animation's other pictures left
// unset, when *stop becomes true (stop may be null). False when a picture no longer decodes (the
// file changed since it was read through): its pixels are then 0.
bool animation_decode_pictures(Animation* animation, FILE* stream, const std::atomic<bool>* stop);

// Why the last load_animation returned null, as a short phrase ("not in the package", "picture
// baba4/head.pcx is missing", ...); empty after a successful load.
const char* animation_error();

// Releases an animation and everything it owns; fields not allocated yet may be null. The show
// keeps its animations until it ends and never calls this; the loader uses it when a load fails.
// Null is ignored.
void animation_free(Animation* animation);
