// ani_text.h -- an animation as a JSON document (docs/ani-format.md) that holds every byte of its
// .ani file, so that text written from a file builds the same bytes again.
#pragma once
#include <string>
#include <vector>

#include "ani_file.h"

// The version the "format" field carries; a document of another version is refused.
constexpr int ani_text_format = 1;

// The document of the file, one key per line, ending with a line break. key_notes, when it holds
// a note for every frame, puts note j as a comment ("// NOTE") at the end of each object's key j.
std::string ani_text_write(const AniFile& file, const std::vector<std::string>& key_notes = {});

// Reads a document; shown names it in messages. 1, or 0 with one message in *error naming the
// place: "SHOWN:LINE: FIELD: what is wrong" (a syntax error: "SHOWN:LINE:COLUMN: ...").
int ani_text_read(const std::string& text, const std::string& shown, AniFile* out, std::string* error);
