// png_read.cpp -- PNG files through libpng, from memory.
#include "png_read.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <png.h>

namespace {

// The file being read and libpng's message when it fails.
struct Source {
    // Only read_bytes advances the read position, and it never moves past size.
    const std::uint8_t* data;
    std::size_t         size, at;
    // png_read_bytes starts this as "damaged". on_error or the size check in decode overwrites it;
    // snprintf cuts longer messages to fit.
    char                message[256];
};

// What the decoding gets out of libpng, in plain memory: libpng reports a failure by longjmp,
// past which nothing with a destructor may live.
struct Raw {
    png_uint_32   width = 0, height = 0;
    int           color_type = 0;
    png_color     plte[256] = {};
    int           plte_count = 0;
    png_byte      trns[256] = {};
    // This stays 0 when the file has no tRNS chunk, and png_read_bytes then returns an empty
    // alpha.
    int           trns_count = 0;
    std::uint8_t* pixels = nullptr;   // malloc'd, width * channels bytes a row
    png_bytep*    rows = nullptr;     // malloc'd; here, not in a local, so that it survives longjmp
    int           channels = 0;
};

// The check is written as size - at < n so it cannot overflow. For example, with size 100, at 90
// and n 16, 10 < 16 fails, and png_error longjmps to the setjmp in decode.
void read_bytes(png_structp png, png_bytep out, png_size_t n)
{
    auto* s = static_cast<Source*>(png_get_io_ptr(png));
    if (s->size - s->at < n) png_error(png, "the file ends inside the picture");
    std::memcpy(out, s->data + s->at, n);
    s->at += n;
}

// This never returns: the message is kept in the Source, then control jumps back to decode's
// cleanup.
void on_error(png_structp png, png_const_charp message)
{
    auto* s = static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped, so only failures produce a message.
void on_warning(png_structp, png_const_charp) {}

bool decode(Source* source, Raw* raw)
{
    // source is the error pointer so that on_error can reach its message buffer.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, source, on_error, on_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Every later png_error or png_longjmp lands here. The buffers may not be allocated yet, and
    // freeing null pointers does nothing.
    if (!info || setjmp(png_jmpbuf(png))) {
        std::free(raw->rows);
        std::free(raw->pixels);
        raw->rows = nullptr;
        raw->pixels = nullptr;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, source, read_bytes);
    png_read_info(png, info);
    int bit_depth = 0;
    png_get_IHDR(png, info, &raw->width, &raw->height, &bit_depth, &raw->color_type, nullptr, nullptr, nullptr);
    // Oversized pictures are rejected before any allocation, which keeps row_bytes * height
    // bounded.
    if (raw->width > png_uint_32(bitmap_max_side) || raw->height > png_uint_32(bitmap_max_side)) {
        std::snprintf(source->message, sizeof source->message,
                      "%ux%u pixels; a picture is at most %d pixels a side", unsigned(raw->width),
                      unsigned(raw->height), int(bitmap_max_side));
        png_longjmp(png, 1);
    }
    if (raw->color_type == PNG_COLOR_TYPE_PALETTE) {
        // Copied out of info, which goes with the read struct.
        png_colorp plte = nullptr;
        if (png_get_PLTE(png, info, &plte, &raw->plte_count) && plte) {
            // The clamp keeps the copy inside the 256-entry array.
            raw->plte_count = raw->plte_count > 256 ? 256 : raw->plte_count;
            std::memcpy(raw->plte, plte, sizeof(png_color) * raw->plte_count);
        }
        png_bytep trns = nullptr;
        png_color_16p unused;
        if (png_get_tRNS(png, info, &trns, &raw->trns_count, &unused) && trns) {
            raw->trns_count = raw->trns_count > 256 ? 256 : raw->trns_count;
            std::memcpy(raw->trns, trns, raw->trns_count);
        } else {
            raw->trns_count = 0;
        }
        // This unpacks 1-, 2- and 4-bit indices to one byte each.
        png_set_packing(png);
        raw->channels = 1;
    } else {
        // These transforms turn every other kind into 8-bit RGBA. The filler adds opaque alpha
        // only where the file has none.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        raw->channels = 4;
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t row_bytes = std::size_t(raw->width) * raw->channels;
    // This guards that the transforms gave exactly one byte per channel per pixel, so the rows
    // below cannot overrun pixels.
    if (png_get_rowbytes(png, info) != row_bytes) png_error(png, "unexpected row size");
    raw->pixels = static_cast<std::uint8_t*>(std::malloc(row_bytes * raw->height));
    raw->rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * raw->height));
    if (!raw->pixels || !raw->rows) png_error(png, "out of memory");
    // Every row points into the single pixels buffer, so rows lie back to back without gaps.
    for (png_uint_32 y = 0; y < raw->height; ++y) raw->rows[y] = raw->pixels + y * row_bytes;
    png_read_image(png, raw->rows);
    png_read_end(png, nullptr);
    // pixels is not freed here: png_read_bytes copies it out and then frees it.
    std::free(raw->rows);
    raw->rows = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

int png_read_bytes(const std::uint8_t* data, std::size_t size, PngPicture* out, std::string* error)
{
    *out = PngPicture{};
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        *error = "not a PNG file";
        return 0;
    }
    // "damaged" remains the message when decode fails before libpng reports anything, for example
    // when no read struct can be created.
    Source source{data, size, 0, "damaged"};
    Raw raw;
    if (!decode(&source, &raw)) {
        *error = source.message;
        return 0;
    }
    out->width = int(raw.width);
    out->height = int(raw.height);
    // Only palette pictures are read with one channel.
    out->indexed = raw.channels == 1;
    out->pixels.assign(raw.pixels, raw.pixels + std::size_t(raw.width) * raw.height * raw.channels);
    std::free(raw.pixels);
    for (int k = 0; k < raw.plte_count; ++k) out->palette.push_back({raw.plte[k].red, raw.plte[k].green, raw.plte[k].blue, 0});
    // alpha may be shorter than palette; entries beyond it count as opaque.
    out->alpha.assign(raw.trns, raw.trns + raw.trns_count);
    return 1;
}
