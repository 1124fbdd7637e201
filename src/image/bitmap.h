// bitmap.h -- the 8-bit indexed picture type, its palette types, creation and release, and the
// box of a picture's nonzero pixels.
#pragma once
#include <cstdint>

// One colour: red, green, blue and a byte that nothing reads. The same layout as SDL_Color, so a
// palette can be handed to SDL_SetColors as it is.
struct PaletteEntry {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t unused;
};
static_assert(sizeof(PaletteEntry) == 4);

// 256 colours, indexed by colour index.
struct Palette {
    PaletteEntry colors[256];
};
static_assert(sizeof(Palette) == 1024);

// A rectangle of colour indices. rows[r] == pixels + r * width for every row; the row table ends
// the record and lives in the same allocation. Index 0 is the see-through value of both blits.
struct Bitmap {
    std::int32_t  width;
    std::int32_t  height;
    std::uint8_t* pixels;
    std::uint8_t* rows[];
};

// Largest side accepted for a bitmap; far beyond any sprite or the 800x600 frame.
constexpr std::int32_t bitmap_max_side = 16384;

// A new bitmap with every pixel 0. With pixels null it allocates and owns its pixel block; with a
// block given (at least width * height bytes, rows width bytes apart) it borrows it and clears it.
// Null when width or height is below 1 or above bitmap_max_side, or memory runs out.
Bitmap* bitmap_create(std::int32_t width, std::int32_t height, std::uint8_t* pixels);

// bitmap_create with own pixels that are left as the allocator gives them, not cleared, for a
// caller that writes every one: memory that is never written need not be touched at all.
Bitmap* bitmap_create_unset(std::int32_t width, std::int32_t height);

// Releases the pixel block, then the record. Only for bitmaps with own pixels; null is ignored.
void bitmap_free(Bitmap* bitmap);

// Columns [left, right) and rows [top, bottom) of a bitmap outside which every pixel is 0.
struct PixelBox {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

// The smallest box holding every nonzero pixel of bitmap inside window (a box within the
// bitmap); {0, 0, 0, 0} when there is none.
PixelBox bitmap_nonzero_box(const Bitmap* bitmap, const PixelBox& window);
