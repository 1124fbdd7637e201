// overlay.cpp -- kvl-play's overlay lines, drawn with the label font.
#include "overlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "label_font.h"

namespace {

constexpr int text_scale = 2;
constexpr int margin = 4;   // around the text on its strip
// A strip is the scaled glyph height plus a margin above and below the text.
constexpr int strip_height = font_glyph_height * text_scale + 2 * margin;

int brightness(const PaletteEntry& c)
{
    // This is a weighted sum where green counts most and blue least. It is kept in integers, at
    // most 255000, and is only compared between colours.
    return 299 * c.red + 587 * c.green + 114 * c.blue;
}

}  // namespace

std::string overlay_line(const OverlayState& s)
{
    char text[160];
    // s.scene counts from 0, so the first scene shows as "scene 1/N".
    std::snprintf(text, sizeof text, "%.3f s  scene %d/%d  %s  frame %.2f  ", s.time, s.scene + 1,
                  s.scene_count, s.animation.c_str(), static_cast<double>(s.frame));
    std::string line = text;
    if (s.paused) {
        line += "paused";
    } else {
        std::snprintf(text, sizeof text, "%.0f passes/s", s.passes_per_second);
        line += text;
    }
    return line;
}

void overlay_draw(Bitmap* frame, const Palette& palette, const std::vector<std::string>& lines)
{
    int dark = 0, bright = 0;
    // dark and bright both start at index 0. Only a strictly darker or brighter colour replaces
    // them, so ties keep the lower index.
    for (int k = 1; k < 256; ++k) {
        if (brightness(palette.colors[k]) < brightness(palette.colors[dark])) dark = k;
        if (brightness(palette.colors[k]) > brightness(palette.colors[bright])) bright = k;
    }
    // This is the number of characters per strip: the width inside both margins divided by the
    // scaled advance.
    const std::size_t per_strip = std::size_t(frame->width - 2 * margin) / (font_advance * text_scale);
    int y = 0;
    for (const std::string& line : lines) {
        std::size_t from = 0;
        do {
            // When a strip no longer fits, drawing stops for this line and all lines after it.
            if (y + strip_height > frame->height)
                return;
            // Broken after the last space that fits, or inside a word longer than a strip.
            std::size_t count = std::min(per_strip, line.size() - from);
            if (from + count < line.size()) {
                const std::size_t space = line.rfind(' ', from + count);
                // space > from means the strip keeps at least one character. Without that test, a
                // strip starting at a space would get count 1, and the loop would creep forward
                // one character at a time.
                if (space != std::string::npos && space > from)
                    count = space - from + 1;
            }
            // The whole frame width is painted dark, not just the text's width, so the strip hides
            // the scene behind it.
            for (int r = 0; r < strip_height; ++r)
                std::memset(frame->rows[y + r], dark, std::size_t(frame->width));
            font_draw_indexed(frame->pixels, frame->width, frame->height, margin, y + margin,
                              line.substr(from, count).c_str(), text_scale,
                              static_cast<std::uint8_t>(bright));
            y += strip_height;
            from += count;
        } while (from < line.size());
    }
}
