// png_out.cpp -- PNG files through libpng, written under a temporary name and then renamed.
#include "png_out.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>
#include <unistd.h>

namespace {

// Carries everything encode needs; color_type is the libpng constant that the public writers below
// pick.
struct PngJob {
    int                 width, height, color_type;
    const std::uint8_t* pixels;
    // Bytes from the start of one row to the next, at least width bytes for indexed and width * 3
    // for RGB.
    int                 stride;
    const Palette*      palette;   // for indexed pictures only
};

// Writes the whole picture to an open stream. libpng reports its failures by longjmp, so no
// object with a destructor lives in this frame.
bool encode(FILE* f, const PngJob& job, char* why, std::size_t why_size)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        std::snprintf(why, why_size, "libpng could not start");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    png_color colors[256];
    // setjmp returns nonzero when any later png_* call in this function fails and longjmps back
    // here; the structs are then freed and the failure reported.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // write_png zeroes errno before encode, so a nonzero value was set while encoding;
        // otherwise libpng alone failed.
        std::snprintf(why, why_size, "%s", errno ? std::strerror(errno) : "libpng failed");
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, job.width, job.height, 8, job.color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // All 256 entries are written whichever indices the pixels use; palette must be non-null for
    // this colour type.
    if (job.color_type == PNG_COLOR_TYPE_PALETTE) {
        for (int k = 0; k < 256; ++k) {
            const PaletteEntry& c = job.palette->colors[k];
            colors[k] = png_color{c.red, c.green, c.blue};
        }
        png_set_PLTE(png, info, colors, 256);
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
    const std::string tmp = temporary_path(path);
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        *error = "Can't write " + path + ": " + std::strerror(errno);
        return 0;
    }
    char why[256] = "";
    errno = 0;
    bool ok = encode(f, job, why, sizeof why);
    // fflush pushes out buffered bytes so a failed write shows up now; ferror catches one from an
    // earlier write.
    if (ok && (std::fflush(f) != 0 || std::ferror(f))) {
        std::snprintf(why, sizeof why, "%s", std::strerror(errno));
        ok = false;
    }
    // fclose always runs to free the stream, but its error replaces the reason only when nothing
    // earlier failed.
    if (std::fclose(f) != 0 && ok) {
        std::snprintf(why, sizeof why, "%s", std::strerror(errno));
        ok = false;
    }
    // Renaming only after a successful close means path either keeps what it had or holds the
    // whole new file.
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::snprintf(why, sizeof why, "%s", std::strerror(errno));
        ok = false;
    }
    if (!ok) {
        // The temporary goes on every failure, including a failed rename, so nothing is left
        // beside path.
        unlink(tmp.c_str());
        *error = "Can't write " + path + ": " + why;
        return 0;
    }
    return 1;
}

}  // namespace

std::string temporary_path(const std::string& path)
{
    // The process id keeps two runs writing the same path apart: out.png in process 4242 becomes
    // out.png.tmp-4242.
    return path + ".tmp-" + std::to_string(getpid());
}

int png_write_indexed(const std::string& path, int width, int height, const std::uint8_t* pixels,
                      int stride, const Palette& palette, std::string* error)
{
    return write_png(path, PngJob{width, height, PNG_COLOR_TYPE_PALETTE, pixels, stride, &palette},
                     error);
}

int png_write_rgb(const std::string& path, int width, int height, const std::uint8_t* rgb,
                  std::string* error)
{
    // Packed rows: a width of 640 gives a stride of 1920 bytes.
    return write_png(path, PngJob{width, height, PNG_COLOR_TYPE_RGB, rgb, width * 3, nullptr}, error);
}
