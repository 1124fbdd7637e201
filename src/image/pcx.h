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

// Whether load_pcx prints its line per picture: on from the start, as the show wants it; tools,
// tests and benchmarks that keep standard output for their own results turn it off. Returns the
// setting it replaces, to be put back. Called while no other thread loads pictures.
int pcx_report_pictures(int on);

// The same decoding from an open stream, from its position on, with nothing printed: for the
// tools that read picture files of their own. The marker is searched up to the end of the stream;
// the caller keeps the stream.
Bitmap* pcx_read(FILE* stream, Palette* palette_out);

// load_pcx that reads the picture through -- the same checks, the same palette, the same line
// printed, the same failures -- without storing its pixels: the bitmap it returns has its pixels
// unset (bitmap_create_unset), for pcx_decode_into to fill later. A picture's pixels can so be
// decoded after the program has started, while every fault is still found at once.
Bitmap* load_pcx_through(const char* entry_name, Palette* palette_out);

// load_pcx and load_pcx_through reading through package, a stream over the package file that the
// caller keeps (the stream is moved to the entry): for a caller that reads many pictures, which
// then need not open the file for each one.
Bitmap* load_pcx_with(FILE* package, const char* entry_name, Palette* palette_out);
Bitmap* load_pcx_through_with(FILE* package, const char* entry_name, Palette* palette_out);

// Decodes the picture at the stream's position into bmp, whose size must be the picture's (as
// load_pcx_through returned it), writing every pixel as pcx_read would; nothing is printed and no
// palette is read. Allocates nothing itself (a stream with a buffer of its own, from setvbuf,
// allocates nothing either). False, with every pixel 0, when the header does not give bmp's size
// or the stream ends inside the image data: the file has changed since it was read through.
bool pcx_decode_into(FILE* stream, Bitmap* bmp);
