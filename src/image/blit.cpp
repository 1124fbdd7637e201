// blit.cpp -- clipped rectangle copy between bitmaps, opaque or with index 0 see-through.
#include "image/blit.h"

#include <cstdint>
#include <cstring>

#include "image/pixel_runs.h"

int blit_bitmap(const Bitmap* src, Bitmap* dst, int src_x, int src_y, int dst_x, int dst_y,
                int width, int height, int transparent)
{
    const std::int64_t sw = src->width, sh = src->height, dw = dst->width, dh = dst->height;
    // 64-bit so that starts and sizes anywhere in the int range clip without overflow.
    std::int64_t sx = src_x, sy = src_y, dx = dst_x, dy = dst_y, w = width, h = height;

    if (sx > sw || sy > sh || dx > dw || dy > dh)
        return 0;

    // The starts move together and only the right and bottom edges cut the size.
    if (sx < 0) { dx -= sx; sx = 0; }
    if (sy < 0) { dy -= sy; sy = 0; }
    if (dx < 0) { sx -= dx; dx = 0; }
    if (dy < 0) { sy -= dy; dy = 0; }
    if (sx + w > sw) w = sw - sx;
    if (sy + h > sh) h = sh - sy;
    if (dx + w > dw) w = dw - dx;
    if (dy + h > dh) h = dh - dy;

    if (sx > sw || sy > sh || dx > dw || dy > dh)
        return 0;
    if (w <= 0 || h <= 0)
        return 1;

    const int n = static_cast<int>(w);
    for (std::int64_t j = 0; j < h; ++j) {
        const std::uint8_t* s = src->rows[sy + j] + sx;
        std::uint8_t* d = dst->pixels + (dy + j) * dw + dx;
        if (!transparent)
            std::memcpy(d, s, static_cast<std::size_t>(n));
        else
            pixel_runs::copy_nonzero(s, d, n);
    }
    return 1;
}
