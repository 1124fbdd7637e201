// ani_file.h -- the .ani file (anim/animation.h) as a plain record that holds every byte of it,
// for the tools that read, write and convert animations. The show's loader is anim/animation.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "anim/animation.h"

// One object record. Floats are kept as their bit patterns, so that every value (negative
// zero, infinities, any not-a-number) comes back as stored.
struct AniRecord {
    std::uint8_t               name[ani_name_size] = {};   // as stored: zero-padded, or all 9 used
    std::uint16_t              aux0 = 0, aux1 = 0;          // stored, read by nothing in the show
    std::vector<std::uint32_t> x, y, angle;                 // frame_count bit patterns each
    std::vector<std::uint8_t>  hidden;                      // frame_count bytes, nonzero = hidden
};

struct AniFile {
    std::uint8_t              folder[ani_folder_size] = {};   // as stored, with its zero byte
    std::uint16_t             frame_count = 0;
    std::uint16_t             object_count = 1;   // as stored: records + 1, or 0 when there are none
    std::vector<AniRecord>    objects;
    std::vector<std::uint8_t> tail;               // bytes after the last record, which no one reads
};

// Reads the header alone: folder, frame_count and object_count, with no objects. Empty on
// success, else why it is no .ani file: shorter than its header, or a folder field without its
// zero byte.
std::string ani_file_decode_header(const std::uint8_t* data, std::size_t size, AniFile* out);

// Reads a whole .ani file. Empty on success, else why it is no .ani file the show can load: a
// header ani_file_decode_header refuses, or records that do not fit in size (the header's fields
// are then in *out).
std::string ani_file_decode(const std::uint8_t* data, std::size_t size, AniFile* out);

// Why the record cannot be written as a file the show loads (a folder field without its zero
// byte, an object count that does not match the records, per-frame lists of another length than
// frame_count); empty when it can.
std::string ani_file_problem(const AniFile& file);

// The file's bytes; file must have no problem (ani_file_problem).
std::vector<std::uint8_t> ani_file_encode(const AniFile& file);

// The float a bit pattern stands for, and the other way round.
float         ani_float(std::uint32_t bits);
std::uint32_t ani_float_bits(float value);
