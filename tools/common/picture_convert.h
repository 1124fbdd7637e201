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

// How pictures meet their palette: the options of kvl-pcx from-png and kvl-pack build.
struct PaletteRules {
    bool         has_zero = false;   // a colour whose pixels are see-through in RGB pictures
    PaletteEntry zero{};
    // A pixel whose alpha is at least this is opaque, any other see-through; 0 makes every pixel
    // opaque. Half-way by default: an anti-aliased edge pixel more than half covered is drawn, one
    // less than half covered is not, so the outline stays where it was painted.
    int  alpha_threshold = 128;
    bool reduce = false;   // pictures whose colours find no index are reduced to those there are
    bool dither = false;   // ... with dithering (implies reduce)
};

// The lines of --help that tell the options above (but --zero), for both tools.
extern const char* const picture_options_help;

// The value of --alpha-threshold: a whole number from 0 to 255. 1, or 0 when text is none.
int picture_alpha_threshold_read(const std::string& text, int* out);

// One picture of a set that shares a palette.
struct PaletteInput {
    const PngPicture* picture = nullptr;
    std::string       name;            // in messages
    bool              as_is = false;   // packed as it is (a PCX): never mapped, its indices taken
};

struct PaletteOutcome {
    std::vector<std::string>    problems;    // one line each, "NAME: ..."; with any, nothing below is set
    std::vector<std::string>    notes;       // what was done beyond mapping colours, "NAME: ..."
    std::vector<IndexedPicture> pictures;    // per input, with the shared palette; empty for as_is inputs
    std::vector<bool>           kept;        // per input: its indices stay as they were (as_is inputs too)
    int                         source = -1; // the input whose palette the shared one is; -1: none
    Palette                     palette{};   // the shared palette
};

// Puts pictures that must share one palette onto it. The palette is that of inputs[from] when it
// is indexed (a PCX, or a PNG with a palette), else the one most indexed inputs carry (the first
// of equals), padded with black to 256 colours; with no indexed input it starts with index 0
// alone, in the zero colour or black. palette_name names it in messages ("baba4's palette").
// - When inputs[from] is as_is (a PCX the show takes the palette from), the palette is its own
//   and takes no colour. Otherwise an index is free when no as_is input and no kept picture uses
//   it.
// - An indexed picture that carries the palette keeps its indices (kept).
// - Every other picture is mapped: see-through pixels (index 0, alpha below the threshold, and
//   the zero colour, which for an RGB picture without see-through pixels is that of index 0 when
//   none is given) become index 0; any other colour keeps its index when the palette has that
//   colour there, else takes an index of that colour, else a free index, which gets the colour.
// - When the colours the palette lacks, counted over all mapped pictures, outnumber the free
//   indices, each picture that brings such colours is a problem that gives the numbers and the
//   fix; with rules.reduce those pictures are reduced together, in one quantisation over their
//   colours, to the palette's colours and the free indices (dithered with rules.dither), and a
//   note says so. A picture whose colours are all in the palette is never reduced.
PaletteOutcome pictures_onto_palette(const std::vector<PaletteInput>& inputs, int from,
                                     const std::string& palette_name, const PaletteRules& rules);
