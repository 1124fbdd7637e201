// pcx.cpp -- decoder for 8-bit, one-plane, run-length encoded PCX pictures stored in the package.
#include "image/pcx.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <stdio.h>
#include <sys/stat.h>

#include "package/package.h"

namespace {


unsigned u16_at(const std::uint8_t* p, int at) { return p[at] | (unsigned(p[at + 1]) << 8); }

// The next byte of the stream, or EOF. A stream is read by one thread at a time, so the read
// skips the lock that the C library takes on every call once the process has threads.
inline int next_byte(FILE* f)
{
    return getc_unlocked(f);
}

// Bytes left between the stream's position and the end of the file, or -1 when unknown. The
// size of a stream over a file comes from the file itself, without moving the stream (which would
// throw its buffer away); a stream over memory is taken to its end and back.
long bytes_left(FILE* f)
{
    const long here = std::ftell(f);
    if (here < 0)
        return -1;
    struct stat st;
    const int fd = fileno(f);
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        return long(st.st_size) - here;
    if (std::fseek(f, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(f);
    if (std::fseek(f, here, SEEK_SET) != 0)
        return -1;
    return end - here;
}

// Decodes the run-length rows of a width x height picture into bmp, or only reads them through
// when bmp is null. False when the stream ends before the last row is full.
bool decode_rows(FILE* f, Bitmap* bmp, std::int32_t width, std::int32_t height, int bytes_per_line)
{
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bmp ? bmp->rows[y] : nullptr;
        for (int i = 0; i < bytes_per_line;) {
            int v = next_byte(f);
            if (v == EOF)
                return false;
            int n = 1;
            if (v >= pcx_count_byte) {
                n = v & pcx_max_run;
                v = next_byte(f);
                if (v == EOF)
                    return false;
            }
            // A run ends at the row end; columns past the width are decoded and dropped.
            const int end = n < bytes_per_line - i ? i + n : bytes_per_line;
            if (row && i < width)
                std::memset(row + i, v, std::size_t((end < width ? end : width) - i));
            i = end;
        }
    }
    return true;
}

// What the header says: the size, the planes and the bytes of each row.
struct Layout {
    std::int32_t width, height;
    int planes, bytes_per_line;
};

// Reads the 128-byte header. False when the stream ends inside it, the picture is not 8 bits per
// pixel or its size is out of range.
bool read_header(FILE* f, std::uint8_t (&header)[pcx_header_size], Layout* layout)
{
    const std::size_t got = std::fread(header, 1, pcx_header_size, f);
    if (got < 4 || header[3] != 8 || got < std::size_t(pcx_header_size))
        return false;
    // The minimum corners only enter the size; they do not move the picture.
    layout->width = std::int32_t(u16_at(header, 8)) - std::int32_t(u16_at(header, 4)) + 1;
    layout->height = std::int32_t(u16_at(header, 10)) - std::int32_t(u16_at(header, 6)) + 1;
    layout->planes = header[65];
    layout->bytes_per_line = int(u16_at(header, 66));
    return layout->width >= 1 && layout->height >= 1 && layout->width <= bitmap_max_side &&
           layout->height <= bitmap_max_side;
}

// pcx_read, storing the pixels or not (read through).
Bitmap* read_picture(FILE* f, Palette* palette_out, bool store)
{
    std::uint8_t header[pcx_header_size];
    Layout layout;
    if (!read_header(f, header, &layout))
        return nullptr;
    const std::int32_t width = layout.width, height = layout.height;
    const std::uint8_t* header_palette = header + 16;
    const int planes = layout.planes;
    const int bytes_per_line = layout.bytes_per_line;

    // Every row takes at least one byte per 63 columns of bytes_per_line; a stream that cannot
    // hold that many ends inside the image data, so no pixel block is allocated for it.
    if (planes == 1) {
        const long left = bytes_left(f);
        const long least = long(height) * ((bytes_per_line + pcx_max_run - 1) / pcx_max_run);
        if (left >= 0 && left < least)
            return nullptr;
    }

    Bitmap* bmp = store ? bitmap_create(width, height, nullptr) : bitmap_create_unset(width, height);
    if (!bmp)
        return nullptr;

    std::uint8_t colors[768];
    int color_count = 0;
    if (planes == 1) {
        if (!decode_rows(f, store ? bmp : nullptr, width, height, bytes_per_line)) {
            bitmap_free(bmp);
            return nullptr;
        }
        // The first 12 after the image data is the marker, wherever it lies: the stream runs on
        // past the entry to the end of the package file.
        int c;
        while ((c = next_byte(f)) != EOF && c != pcx_palette_marker) {
        }
        if (c == pcx_palette_marker)
            color_count = int(std::fread(colors, 1, sizeof colors, f)) / 3;
    }

    for (int k = 0; k < 16; ++k) {
        palette_out->colors[k].red = header_palette[3 * k];
        palette_out->colors[k].green = header_palette[3 * k + 1];
        palette_out->colors[k].blue = header_palette[3 * k + 2];
    }
    for (int k = 0; k < color_count; ++k) {
        palette_out->colors[k].red = colors[3 * k];
        palette_out->colors[k].green = colors[3 * k + 1];
        palette_out->colors[k].blue = colors[3 * k + 2];
    }
    return bmp;
}

} // namespace

// Nothing reaches *palette_out unless a bitmap is returned.
Bitmap* pcx_read(FILE* f, Palette* palette_out)
{
    return read_picture(f, palette_out, true);
}

bool pcx_decode_into(FILE* f, Bitmap* bmp)
{
    std::uint8_t header[pcx_header_size];
    Layout layout;
    if (!read_header(f, header, &layout) || layout.width != bmp->width || layout.height != bmp->height) {
        std::memset(bmp->pixels, 0, std::size_t(bmp->width) * std::size_t(bmp->height));
        return false;
    }
    // Every pixel is written: rows the data cannot fill, and columns past the data's row length,
    // are 0 as pcx_read leaves them.
    if (layout.bytes_per_line < bmp->width || layout.planes != 1)
        std::memset(bmp->pixels, 0, std::size_t(bmp->width) * std::size_t(bmp->height));
    if (layout.planes != 1)
        return true;
    if (!decode_rows(f, bmp, layout.width, layout.height, layout.bytes_per_line)) {
        std::memset(bmp->pixels, 0, std::size_t(bmp->width) * std::size_t(bmp->height));
        return false;
    }
    return true;
}

namespace {
// Written only by pcx_report_pictures, before any picture is loaded.
bool g_report_pictures = true;
}  // namespace

int pcx_report_pictures(int on)
{
    const int was = g_report_pictures ? 1 : 0;
    g_report_pictures = on != 0;
    return was;
}

namespace {

// load_pcx_with, storing the pixels or not.
Bitmap* load_picture(FILE* package, const char* entry_name, Palette* palette_out, bool store)
{
    const int offset = package_entry_offset(entry_name);
    if (offset < 0 || std::fseek(package, offset, SEEK_SET) != 0)
        return nullptr;
    Bitmap* bmp = read_picture(package, palette_out, store);
    if (bmp && g_report_pictures)
        std::printf("%s(%d,%d)\n", entry_name, int(bmp->width), int(bmp->height));
    return bmp;
}

// load_pcx, storing the pixels or not, over a stream of its own.
Bitmap* load_picture(const char* entry_name, Palette* palette_out, bool store)
{
    FILE* f = package_open_file(entry_name);
    if (!f)
        return nullptr;
    Bitmap* bmp = load_picture(f, entry_name, palette_out, store);
    std::fclose(f);
    return bmp;
}

} // namespace

Bitmap* load_pcx(const char* entry_name, Palette* palette_out)
{
    return load_picture(entry_name, palette_out, true);
}

Bitmap* load_pcx_through(const char* entry_name, Palette* palette_out)
{
    return load_picture(entry_name, palette_out, false);
}

Bitmap* load_pcx_with(FILE* package, const char* entry_name, Palette* palette_out)
{
    return load_picture(package, entry_name, palette_out, true);
}

Bitmap* load_pcx_through_with(FILE* package, const char* entry_name, Palette* palette_out)
{
    return load_picture(package, entry_name, palette_out, false);
}
