// png_write.cpp -- PNG files through libpng, into an output file of output.h.
#include "png_write.h"

#include <cstddef>
#include <vector>

#include <png.h>

#include "output.h"

namespace {

struct PngJob {
    int                 width, height, color_type;
    const std::uint8_t* pixels;
    int                 stride;
    const Palette*      palette;            // for indexed pictures only
    bool                see_through_zero;   // indexed: a tRNS chunk makes index 0 transparent
};

// Where libpng's bytes go, an output file or memory, and the first failure on the way.
struct Sink {
    OutputFile*                out;
    std::vector<std::uint8_t>* memory;
    std::string*               error;
    bool                       failed;
};

// libpng reports a failure by longjmp out of this callback, so nothing here has a destructor.
void write_bytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (sink->memory) {
        sink->memory->insert(sink->memory->end(), data, data + size);
        return;
    }
    if (!output_write(sink->out, data, size, sink->error)) {
        sink->failed = true;
        png_error(png, "write failed");
    }
}

void flush_nothing(png_structp) {}

// libpng's own handler would print its message; the caller's message says what failed.
[[noreturn]] void quiet_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Encodes the whole picture into the sink. The same longjmp lands in this frame, so again no
// object with a destructor lives here.
bool encode(Sink* sink, const PngJob& job)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    png_color colors[256];
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, write_bytes, flush_nothing);
    png_set_IHDR(png, info, job.width, job.height, 8, job.color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (job.color_type == PNG_COLOR_TYPE_PALETTE) {
        for (int k = 0; k < 256; ++k) {
            const PaletteEntry& c = job.palette->colors[k];
            colors[k] = png_color{c.red, c.green, c.blue};
        }
        png_set_PLTE(png, info, colors, 256);
        png_byte zero_alpha = 0;
        if (job.see_through_zero) png_set_tRNS(png, info, &zero_alpha, 1, nullptr);
    }
    png_write_info(png, info);
    for (int y = 0; y < job.height; ++y)
        png_write_row(png, job.pixels + static_cast<std::size_t>(y) * job.stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

int write_png(const std::string& path, const PngJob& job, std::string* error)
{
    OutputFile out;
    if (!output_open(&out, path, true, error)) return 0;
    Sink sink{&out, nullptr, error, false};
    if (!encode(&sink, job)) {
        // A failed write has already discarded the file and said why.
        return sink.failed ? 0 : output_abandon(&out, "libpng failed", error);
    }
    return output_commit(&out, error);
}

}  // namespace

int png_write_indexed(const std::string& path, int width, int height, const std::uint8_t* pixels,
                      int stride, const Palette& palette, std::string* error)
{
    return write_png(path, PngJob{width, height, PNG_COLOR_TYPE_PALETTE, pixels, stride, &palette, false},
                     error);
}

std::vector<std::uint8_t> png_indexed_bytes(int width, int height, const std::uint8_t* pixels, int stride,
                                            const Palette& palette, bool see_through_zero)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    Sink sink{nullptr, &bytes, &error, false};
    if (!encode(&sink, PngJob{width, height, PNG_COLOR_TYPE_PALETTE, pixels, stride, &palette, see_through_zero}))
        bytes.clear();
    return bytes;
}

int png_write_rgb(const std::string& path, int width, int height, const std::uint8_t* rgb,
                  std::string* error)
{
    return write_png(path, PngJob{width, height, PNG_COLOR_TYPE_RGB, rgb, width * 3, nullptr, false}, error);
}
