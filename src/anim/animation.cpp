// animation.cpp -- the .ani loader: header, object records, pictures and key tracks.
#include "anim/animation.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/pcx.h"
#include "package/package.h"

namespace {

// Why the last load_animation returned null; empty after a successful load.
std::string g_error;

constexpr std::size_t picture_buffer_bytes = std::size_t(1) << 16;

bool fail(std::string why)
{
    g_error = std::move(why);
    return false;
}

int read_u16le(FILE* f)
{
    unsigned char b[2];
    if (std::fread(b, 1, 2, f) != 2) return 0;
    return b[0] | b[1] << 8;
}

// Stored floats are little-endian; the array is filled byte for byte and turned round on a
// big-endian host.
bool read_floats(FILE* f, float* dst, int count)
{
    if (std::fread(dst, 4, count, f) != static_cast<std::size_t>(count)) return false;
    if constexpr (std::endian::native == std::endian::big)
        for (int i = 0; i < count; ++i) {
            std::uint32_t u;
            std::memcpy(&u, &dst[i], 4);
            u = (u >> 24) | ((u >> 8) & 0xFF00) | ((u << 8) & 0xFF0000) | (u << 24);
            std::memcpy(&dst[i], &u, 4);
        }
    return true;
}

// The outline of the object's square, its picture centred, found once the pixels are there.
void set_outline(AnimObject& o)
{
    const int w = o.picture->width, h = o.picture->height;
    const int s = animation_square_side(w, h);
    o.outline = rotate_outline_placed(o.picture, s, s, (s - w) / 2, (s - h) / 2);
}

// Reads the object's record up to its per-frame values, decodes its picture into the
// animation's palette and finds its square's outline. False when the picture cannot be used.
bool load_object(FILE* f, FILE* pictures, const char* folder, AnimObject& o, Palette* palette, bool decode)
{
    if (std::fread(o.name, 1, ani_name_size, f) != ani_name_size) return fail("object record cut short");
    o.aux0 = read_u16le(f);
    o.aux1 = read_u16le(f);

    const std::string picture_name = ani_picture_name(folder, o.name);
    Bitmap* picture = decode ? load_pcx_with(pictures, picture_name.c_str(), palette)
                             : load_pcx_through_with(pictures, picture_name.c_str(), palette);
    if (!picture)
        return fail("picture " + picture_name +
                    (package_find(picture_name.c_str()) < 0 ? " is missing" : " cannot be decoded"));

    o.picture = picture;
    o.picture_offset = package_entry_offset(picture_name.c_str());
    if (!animation_picture_fits(picture->width, picture->height))
        return fail("picture " + picture_name + " is too large");
    if (decode) set_outline(o);
    return true;
}

bool read_frames(FILE* f, AnimObject& o, int frames)
{
    o.x = static_cast<float*>(std::calloc(frames + 1, sizeof(float)));
    o.y = static_cast<float*>(std::calloc(frames + 1, sizeof(float)));
    o.angle = static_cast<float*>(std::calloc(frames + 1, sizeof(float)));
    o.hidden = static_cast<std::uint8_t*>(std::calloc(frames > 0 ? frames : 1, 1));
    return read_floats(f, o.x, frames) && read_floats(f, o.y, frames) &&
           read_floats(f, o.angle, frames) &&
           std::fread(o.hidden, 1, frames, f) == static_cast<std::size_t>(frames);
}

void build_track(AnimObject& o, int frames)
{
    o.track.loop = 0;
    o.track.repeat = 0;
    o.track.key_count = frames;
    o.track.keys = static_cast<TrackKey*>(std::calloc(frames > 0 ? frames : 1, sizeof(TrackKey)));
    for (int j = 0; j < frames; ++j) {
        TrackKey& key = o.track.keys[j];
        key.value[0] = o.x[j];
        key.value[1] = o.y[j];
        key.value[2] = o.angle[j];
        key.frame = static_cast<float>(j);
    }
    track_setup(&o.track);
}

// Everything after the stream is open. False on any damage; what was allocated stays in *a for
// the caller to release.
bool load(FILE* f, FILE* pictures, long long entry_size, Animation* a, bool decode)
{
    if (entry_size < ani_header_size) return fail("shorter than its header");
    char folder[ani_folder_size];
    if (std::fread(folder, 1, ani_folder_size, f) != ani_folder_size) return fail("shorter than its header");
    if (!std::memchr(folder, 0, ani_folder_size)) return fail("folder name without its zero byte");
    a->frame_count = read_u16le(f);
    a->object_count = read_u16le(f);

    // The stream reads on into the entries that follow, so the records are measured against the
    // entry before anything is allocated.
    const long long frames = a->frame_count;
    const long long records = a->object_count > 0 ? a->object_count - 1 : 0;
    if (ani_file_size(frames, a->object_count) > entry_size)
        return fail(std::to_string(frames) + " frames of " + std::to_string(records) +
                    " objects do not fit in its " + std::to_string(entry_size) + " bytes");

    a->objects = static_cast<AnimObject*>(
        std::calloc(a->object_count > 0 ? a->object_count : 1, sizeof(AnimObject)));
    for (int k = 1; k < a->object_count; ++k) {
        AnimObject& o = a->objects[k];
        if (!load_object(f, pictures, folder, o, &a->palette, decode)) return false;
        if (!read_frames(f, o, a->frame_count)) return fail("frame values cut short");
    }
    for (int k = 1; k < a->object_count; ++k) build_track(a->objects[k], a->frame_count);
    return true;
}

}  // namespace

void animation_free(Animation* a)
{
    if (!a)
        return;
    if (a->objects)
        for (int k = 0; k < a->object_count; ++k) {
            AnimObject& o = a->objects[k];
            bitmap_free(o.picture);
            std::free(o.hidden);
            std::free(o.x);
            std::free(o.y);
            std::free(o.angle);
            std::free(o.track.keys);
        }
    std::free(a->objects);
    std::free(a);
}

namespace {

Animation* load_entry(const char* entry_name, bool decode)
{
    g_error.clear();
    if (package_find(entry_name) < 0) {
        fail("not in the package");
        return nullptr;
    }
    const int entry_size = package_entry_size(entry_name);
    FILE* f = package_open_file(entry_name);
    if (!f) {
        fail("the package cannot be read");
        return nullptr;
    }
    // The pictures are read through a second stream, one for them all, whose buffer is large
    // enough to hold several: a folder's pictures lie together in the file.
    FILE* pictures = std::fopen(package_path(), "rb");
    if (!pictures || std::setvbuf(pictures, nullptr, _IOFBF, picture_buffer_bytes) != 0) {
        if (pictures)
            std::fclose(pictures);
        std::fclose(f);
        fail("the package cannot be read");
        return nullptr;
    }
    auto* a = static_cast<Animation*>(std::calloc(1, sizeof(Animation)));
    const bool ok = load(f, pictures, entry_size, a, decode);
    std::fclose(pictures);
    std::fclose(f);
    if (!ok) {
        animation_free(a);
        return nullptr;
    }
    return a;
}

}  // namespace

Animation* load_animation(const char* entry_name)
{
    return load_entry(entry_name, true);
}

Animation* load_animation_through(const char* entry_name)
{
    return load_entry(entry_name, false);
}

bool animation_decode_pictures(Animation* a, FILE* stream, const std::atomic<bool>* stop)
{
    bool ok = true;
    for (int k = 1; k < a->object_count && !(stop && stop->load(std::memory_order_relaxed)); ++k) {
        AnimObject& o = a->objects[k];
        if (std::fseek(stream, o.picture_offset, SEEK_SET) == 0) {
            ok = pcx_decode_into(stream, o.picture) && ok;
        } else {
            std::memset(o.picture->pixels, 0, std::size_t(o.picture->width) * std::size_t(o.picture->height));
            ok = false;
        }
        set_outline(o);
    }
    return ok;
}

const char* animation_error()
{
    return g_error.c_str();
}
