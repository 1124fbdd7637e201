// ani_file.cpp -- the .ani file's bytes to a record and back.
#include "ani_file.h"

#include <cassert>
#include <cstring>

namespace {

// Little-endian: the low byte comes first. Both bytes are promoted to int, so p[1] << 8 cannot
// overflow.
unsigned u16_at(const std::uint8_t* p) { return p[0] | p[1] << 8; }

std::uint32_t u32_at(const std::uint8_t* p)
{
    // p[3] is widened to 32 bits before the shift by 24. A byte of 0x80 or more shifted as an int
    // would pass the signed range.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void put_u16(std::vector<std::uint8_t>& out, unsigned v)
{
    // The low byte is written first, to match u16_at. Callers pass values that fit in 16 bits.
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // Byte i takes bits 8i to 8i+7, so 0x11223344 is written as 44 33 22 11.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

float ani_float(std::uint32_t bits)
{
    float f;
    // memcpy moves the bits unchanged, with no numeric conversion, so negative zero and every NaN
    // pattern come back exactly.
    std::memcpy(&f, &bits, 4);
    return f;
}

std::uint32_t ani_float_bits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Header layout: the folder field, then frame_count and object_count as 16-bit little-endian
// values. *out is reset first, so a refused header leaves a default record.
std::string ani_file_decode_header(const std::uint8_t* data, std::size_t size, AniFile* out)
{
    *out = AniFile{};
    if (size < std::size_t(ani_header_size))
        return std::to_string(size) + " bytes, shorter than the " + std::to_string(ani_header_size) + "-byte header";
    if (!std::memchr(data, 0, ani_folder_size)) return "folder field without its zero byte";
    std::memcpy(out->folder, data, ani_folder_size);
    out->frame_count = static_cast<std::uint16_t>(u16_at(data + ani_folder_size));
    out->object_count = static_cast<std::uint16_t>(u16_at(data + ani_folder_size + 2));
    return {};
}

std::string ani_file_decode(const std::uint8_t* data, std::size_t size, AniFile* out)
{
    if (std::string why = ani_file_decode_header(data, size, out); !why.empty()) return why;
    // need is the byte count the two counts call for. It is compared as long long against the
    // buffer's size.
    const long long need = ani_file_size(out->frame_count, out->object_count);
    if (need > static_cast<long long>(size))
        return std::to_string(out->frame_count) + " frames and " +
               std::to_string(out->object_count > 0 ? out->object_count - 1 : 0) + " objects need " +
               std::to_string(need) + " bytes but the file has " + std::to_string(size);

    const int frames = out->frame_count;
    const std::uint8_t* p = data + ani_header_size;
    // k starts at 1, so a stored count of 0 or 1 reads no record.
    for (int k = 1; k < out->object_count; ++k) {
        AniRecord r;
        std::memcpy(r.name, p, ani_name_size);
        r.aux0 = static_cast<std::uint16_t>(u16_at(p + ani_name_size));
        r.aux1 = static_cast<std::uint16_t>(u16_at(p + ani_name_size + 2));
        p += ani_record_head_size;
        // After its head, each record holds frames x values, then frames y values, then frames
        // angle values, 4 bytes each, then frames hidden bytes. That is 13 bytes a frame; with 2
        // frames, 26 bytes.
        for (std::vector<std::uint32_t>* values : {&r.x, &r.y, &r.angle})
            for (int j = 0; j < frames; ++j, p += 4) values->push_back(u32_at(p));
        r.hidden.assign(p, p + frames);
        p += frames;
        out->objects.push_back(std::move(r));
    }
    // Every byte after the last record is kept, so encoding gives back the input byte for byte.
    out->tail.assign(p, data + size);
    return {};
}

std::string ani_file_problem(const AniFile& file)
{
    if (!std::memchr(file.folder, 0, ani_folder_size))
        return "the folder needs a zero byte within its " + std::to_string(ani_folder_size) + " bytes";
    // The stored count must be one more than the number of records, or 0 when there are none, the
    // same rule decode reads by.
    const std::size_t records = file.object_count > 0 ? file.object_count - 1u : 0u;
    if (records != file.objects.size())
        return "object count " + std::to_string(file.object_count) + " for " + std::to_string(file.objects.size()) +
               " objects";
    for (std::size_t k = 0; k < file.objects.size(); ++k) {
        const AniRecord& r = file.objects[k];
        // All four per-frame lists must have exactly frame_count entries, because encode writes
        // each of them whole.
        for (const std::size_t n : {r.x.size(), r.y.size(), r.angle.size(), r.hidden.size()})
            if (n != file.frame_count)
                return "objects[" + std::to_string(k) + "] has " + std::to_string(n) + " values of a frame list, not " +
                       std::to_string(file.frame_count);
    }
    return {};
}

std::vector<std::uint8_t> ani_file_encode(const AniFile& file)
{
    // The precondition is checked only in builds with assertions enabled.
    assert(ani_file_problem(file).empty());
    // The output starts from the folder bytes, then reserves room for the whole file plus its
    // tail.
    std::vector<std::uint8_t> out(file.folder, file.folder + ani_folder_size);
    out.reserve(static_cast<std::size_t>(ani_file_size(file.frame_count, file.object_count)) + file.tail.size());
    put_u16(out, file.frame_count);
    put_u16(out, file.object_count);
    for (const AniRecord& r : file.objects) {
        out.insert(out.end(), r.name, r.name + ani_name_size);
        put_u16(out, r.aux0);
        put_u16(out, r.aux1);
        for (const std::vector<std::uint32_t>* values : {&r.x, &r.y, &r.angle})
            for (const std::uint32_t v : *values) put_u32(out, v);
        out.insert(out.end(), r.hidden.begin(), r.hidden.end());
    }
    out.insert(out.end(), file.tail.begin(), file.tail.end());
    return out;
}
