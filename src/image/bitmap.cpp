// bitmap.cpp -- creation and release of indexed bitmaps.
#include "image/bitmap.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

Bitmap* bitmap_create(std::int32_t width, std::int32_t height, std::uint8_t* pixels)
{
    if (width < 1 || height < 1 || width > bitmap_max_side || height > bitmap_max_side)
        return nullptr;
    const std::size_t record = offsetof(Bitmap, rows) + sizeof(std::uint8_t*) * std::size_t(height);
    auto* bitmap = static_cast<Bitmap*>(std::calloc(1, record));
    if (!bitmap)
        return nullptr;
    const std::size_t size = std::size_t(width) * std::size_t(height);
    if (!pixels) {
        pixels = static_cast<std::uint8_t*>(std::calloc(size, 1));
        if (!pixels) {
            std::free(bitmap);
            return nullptr;
        }
    } else {
        std::memset(pixels, 0, size);
    }
    bitmap->width = width;
    bitmap->height = height;
    bitmap->pixels = pixels;
    bitmap->rows[0] = pixels;
    for (std::int32_t r = 1; r < height; ++r)
        bitmap->rows[r] = bitmap->rows[r - 1] + width;
    return bitmap;
}

void bitmap_free(Bitmap* bitmap)
{
    if (!bitmap)
        return;
    std::free(bitmap->pixels);
    std::free(bitmap);
}
