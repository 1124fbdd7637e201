// pcx.h -- decoding 8-bit, one-plane, run-length encoded PCX pictures from the package.
#pragma once
#include <cstdio>

#include "image/bitmap.h"

// The file: a 128-byte header, the rows run-length encoded one after the other (a byte of
// pcx_count_byte or more counts a run of its low six bits of the byte that follows; any other
// byte stands for itself), then the marker byte and 256 colours of red, green and blue.
constexpr int pcx_header_size = 128;
constexpr int pcx_count_byte = 192;
constexpr int pcx_max_run = 63;
constexpr int pcx_palette_marker = 12;

// Decodes the picture stored under entry_name (any letter case) into a new bitmap with own
// pixels (the caller frees it with bitmap_free) and writes its colours into *palette_out:
// the header's 16 colours into entries 0-15, then the 256-colour palette after the 0x0C marker,
// if one follows the image data. The fourth byte of each entry is never written.
// Prints "%s(%d,%d)\n" (entry_name, width, height) to standard output for every picture it
// returns, unless pcx_report_pictures(0) turned that off.
// Null, with nothing printed and the palette untouched, when the entry is absent, the picture is
// not 8 bits per pixel, or its size is not 1..bitmap_max_side on each side; likewise when the
// stream ends inside the 128-byte header or inside the image data. The marker is searched up to
// the end of the package file; a 256-colour palette cut short there sets only its whole colours.
Bitmap* load_pcx(const char* entry_name, Palette* palette_out);

// Whether load_pcx prints its line per picture: on from the start, as the show wants it; tools
// that keep standard output for their own results turn it off.
void pcx_report_pictures(int on);

// The same decoding from an open stream, from its position on, with nothing printed: for the
// tools that read picture files of their own. The marker is searched up to the end of the stream;
// the caller keeps the stream.
Bitmap* pcx_read(FILE* stream, Palette* palette_out);
