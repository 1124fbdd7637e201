// preview.cpp -- kvl-gen-preview: renders moments of the show from a package into a PNG sheet,
// through the show's own loader, schedule and renderer, for looking at the generated art.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <png.h>

#include "anim/animation.h"
#include "anim/render.h"
#include "driver/schedule.h"
#include "image/bitmap.h"
#include "package/package.h"

namespace {

// Each show_schedule row picks its animation by position in this table, through
// anims[show_schedule[row].animation], so the order of the names is the index the schedule uses.
const char* const entries[12] = {"fanclub.ani", "buchty.ani", "baba1.ani",  "baba2.ani",
                                 "baba3.ani",   "baba4.ani",  "baba56.ani", "nugeta.ani",
                                 "baba7.ani",   "formule.ani", "konec.ani", "roruve.ani"};

bool write_png(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // On any write error libpng jumps back here; the structs and the file are released and the
    // caller gets false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The sheet is packed RGB with no row padding, so row y starts w * 3 bytes times y into the
    // buffer.
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<unsigned char*>(&rgb[static_cast<std::size_t>(y) * w * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: kvl-gen-preview PACKAGE OUT.png [--cols N] [--scale N] TIME...\n"
                             "One TIME gives a full frame; several give a sheet of smaller frames.\n");
        return 2;
    }
    if (!package_open(argv[1])) {
        std::fprintf(stderr, "kvl-gen-preview: cannot open %s\n", argv[1]);
        return 1;
    }
    int cols = 4, scale = 0;
    std::vector<float> times;
    // Arguments after OUT.png are options or times; a flag with no value after it falls through to
    // strtof and becomes a time, usually 0.
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--cols" && i + 1 < argc) cols = std::atoi(argv[++i]);
        else if (a == "--scale" && i + 1 < argc) scale = std::atoi(argv[++i]);
        else times.push_back(std::strtof(argv[i], nullptr));
    }
    if (times.empty()) return 2;
    // The default scale is 1 for a single time (a full 800 x 600 frame) and 2 for several, which
    // halves each cell.
    if (scale <= 0) scale = times.size() == 1 ? 1 : 2;
    // Fewer times than columns shrink the sheet, so two times make a sheet two cells wide rather
    // than four.
    if (static_cast<int>(times.size()) < cols) cols = static_cast<int>(times.size());
    Animation* anims[12] = {};
    for (int k = 0; k < 12; ++k) anims[k] = load_animation(entries[k]);

    // Each cell is the frame divided by scale, with 2 pixels of border on every side. With scale
    // 2, 4 columns and 5 times: tw 400, th 300, rows 2, W 1616, H 608.
    const int tw = 800 / scale, th = 600 / scale, rows = (static_cast<int>(times.size()) + cols - 1) / cols;
    const int W = cols * (tw + 4), H = rows * (th + 4);
    // Grey 40 fills the borders and the cell of any time that draws nothing.
    std::vector<unsigned char> sheet(static_cast<std::size_t>(W) * H * 3, 40);
    Bitmap* frame = bitmap_create(800, 600, nullptr);
    for (std::size_t n = 0; n < times.size(); ++n) {
        const int row = schedule_find_row(times[n]);
        // A time that no schedule row covers leaves its cell empty but still takes its place in
        // the grid.
        if (row < 0) continue;
        Animation* a = anims[show_schedule[row].animation];
        if (!a) continue;
        // Cleared to index 0 before each time, so nothing from the previous time's drawing
        // remains.
        std::fill(frame->pixels, frame->pixels + 800 * 600, 0);
        draw_animation(a, frame, schedule_frame(row, times[n], a));
        const int ox = static_cast<int>(n % cols) * (tw + 4) + 2, oy = static_cast<int>(n / cols) * (th + 4) + 2;
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                // Downscaling takes every scale-th pixel, with no averaging, and looks its colour
                // up in that animation's own palette.
                const PaletteEntry& c = a->palette.colors[frame->rows[y * scale][x * scale]];
                unsigned char* d = &sheet[(static_cast<std::size_t>(oy + y) * W + ox + x) * 3];
                d[0] = c.red;
                d[1] = c.green;
                d[2] = c.blue;
            }
    }
    bitmap_free(frame);
    if (!write_png(argv[2], W, H, sheet)) {
        std::fprintf(stderr, "kvl-gen-preview: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
