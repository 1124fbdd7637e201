// pcx.cpp -- decoder for 8-bit, one-plane, run-length encoded PCX pictures stored in the package.
#include "image/pcx.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "package/package.h"

namespace {


unsigned u16_at(const std::uint8_t* p, int at) { return p[at] | (unsigned(p[at + 1]) << 8); }

// Bytes left between the stream's position and the end of the file, or -1 when unknown.
long bytes_left(FILE* f)
{
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(f);
    if (std::fseek(f, here, SEEK_SET) != 0)
        return -1;
    return end - here;
}

// Decodes the run-length rows into bmp. False when the stream ends before the last row is full.
bool decode_rows(FILE* f, Bitmap* bmp, int bytes_per_line)
{
    const int width = bmp->width;
    for (int y = 0; y < bmp->height; ++y) {
        std::uint8_t* row = bmp->rows[y];
        for (int i = 0; i < bytes_per_line;) {
            int v = std::getc(f);
            if (v == EOF)
                return false;
            int n = 1;
            if (v >= pcx_count_byte) {
                n = v & pcx_max_run;
                v = std::getc(f);
                if (v == EOF)
                    return false;
            }
            // A run ends at the row end; columns past the width are decoded and dropped.
            const int end = n < bytes_per_line - i ? i + n : bytes_per_line;
            if (i < width)
                std::memset(row + i, v, std::size_t((end < width ? end : width) - i));
            i = end;
        }
    }
    return true;
}

} // namespace

// Nothing reaches *palette_out unless a bitmap is returned.
Bitmap* pcx_read(FILE* f, Palette* palette_out)
{
    std::uint8_t header[pcx_header_size];
    const std::size_t got = std::fread(header, 1, pcx_header_size, f);
    if (got < 4 || header[3] != 8 || got < std::size_t(pcx_header_size))
        return nullptr;

    // The minimum corners only enter the size; they do not move the picture.
    const std::int32_t width = std::int32_t(u16_at(header, 8)) - std::int32_t(u16_at(header, 4)) + 1;
    const std::int32_t height = std::int32_t(u16_at(header, 10)) - std::int32_t(u16_at(header, 6)) + 1;
    if (width < 1 || height < 1 || width > bitmap_max_side || height > bitmap_max_side)
        return nullptr;
    const std::uint8_t* header_palette = header + 16;
    const int planes = header[65];
    const int bytes_per_line = int(u16_at(header, 66));

    // Every row takes at least one byte per 63 columns of bytes_per_line; a stream that cannot
    // hold that many ends inside the image data, so no pixel block is allocated for it.
    if (planes == 1) {
        const long left = bytes_left(f);
        const long least = long(height) * ((bytes_per_line + pcx_max_run - 1) / pcx_max_run);
        if (left >= 0 && left < least)
            return nullptr;
    }

    Bitmap* bmp = bitmap_create(width, height, nullptr);
    if (!bmp)
        return nullptr;

    std::uint8_t colors[768];
    int color_count = 0;
    if (planes == 1) {
        if (!decode_rows(f, bmp, bytes_per_line)) {
            bitmap_free(bmp);
            return nullptr;
        }
        // The first 12 after the image data is the marker, wherever it lies: the stream runs on
        // past the entry to the end of the package file.
        int c;
        while ((c = std::getc(f)) != EOF && c != pcx_palette_marker) {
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

namespace {
// Written only by pcx_report_pictures, before any picture is loaded.
bool g_report_pictures = true;
}  // namespace

void pcx_report_pictures(int on)
{
    g_report_pictures = on != 0;
}

Bitmap* load_pcx(const char* entry_name, Palette* palette_out)
{
    FILE* f = package_open_file(entry_name);
    if (!f)
        return nullptr;
    Bitmap* bmp = pcx_read(f, palette_out);
    std::fclose(f);
    if (bmp && g_report_pictures)
        std::printf("%s(%d,%d)\n", entry_name, int(bmp->width), int(bmp->height));
    return bmp;
}

