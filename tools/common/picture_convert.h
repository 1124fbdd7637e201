// picture_convert.h -- pictures between the package's PCX and the PNG people paint, and the
// palette that the pictures of one animation share (the show draws an animation with one
// palette, the one of its last picture).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "png_read.h"

// A picture of colour indices with its 256 colours; index 0 is see-through in the show.
struct IndexedPicture {
    int                       width = 0, height = 0;
    std::vector<std::uint8_t> pixels;   // rows without gaps
    Palette                   palette{};
};

// Decodes PCX bytes through the show's decoder (image/pcx.h). 1, or 0 with why in *error.
int picture_from_pcx(const std::uint8_t* data, std::size_t size, IndexedPicture* out, std::string* error);

// The PCX file of the picture (pcx_write.h) and its PNG: indexed, all 256 colours, index 0
// marked transparent. Each reads back as the same indices and colours.
std::vector<std::uint8_t> picture_pcx_bytes(const IndexedPicture& picture);
std::vector<std::uint8_t> picture_png_bytes(const IndexedPicture& picture);

// The same picture as a PNG read, indexed with its 256 colours: for a PCX among PNG pictures.
PngPicture picture_as_png(const IndexedPicture& picture);

// How pictures meet their palette.
struct PaletteRules {
    bool         has_zero = false;   // a colour whose pixels are see-through in RGB pictures
    PaletteEntry zero{};
};

// Puts pictures that must share one palette onto it; names[i] names pictures[i] in messages.
// The palette is the one most of the indexed pictures carry (the first of equals), padded with
// black to 256 colours; with no indexed picture it starts with index 0 alone, in the zero colour
// or black.
// - An indexed picture that carries that palette keeps its indices as they are (kept[i] true).
// - Every other picture is mapped by colour: see-through pixels (index 0 or a fully transparent
//   palette entry of an indexed picture; alpha 0 in an RGB picture, and the zero colour, which
//   for an RGB picture without transparent pixels is that of index 0 when none is given) become
//   index 0; any other colour keeps its index when the palette has that colour there, else takes
//   the lowest index of that colour, else the lowest index no pixel uses yet, which gets the
//   colour.
// Partly transparent pixels and colours that find no index are problems, one line each
// "NAME: ..." in the result, which says how many colours the picture has. With no problem, out
// holds the pictures in order, each with the shared palette.
std::vector<std::string> pictures_onto_palette(const std::vector<const PngPicture*>& pictures,
                                               const std::vector<std::string>& names, const PaletteRules& rules,
                                               std::vector<IndexedPicture>* out, std::vector<bool>* kept);
