// picture_convert.cpp -- PCX and PNG pictures, and one palette for a set of them.
#include "picture_convert.h"

#include <cstdio>
#include <map>
#include <set>

#include "image/pcx.h"
#include "pcx_write.h"
#include "png_write.h"

namespace {

std::uint32_t rgb_of(const PaletteEntry& c) { return std::uint32_t(c.red) << 16 | c.green << 8 | c.blue; }

PaletteEntry entry_of(std::uint32_t rgb)
{
    return {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 0};
}

// The file's colours padded with black to 256.
Palette padded_palette(const PngPicture& p)
{
    Palette out{};
    for (std::size_t k = 0; k < p.palette.size() && k < 256; ++k) out.colors[k] = {p.palette[k].red, p.palette[k].green, p.palette[k].blue, 0};
    return out;
}

bool same_colours(const Palette& a, const Palette& b)
{
    for (int k = 0; k < 256; ++k)
        if (rgb_of(a.colors[k]) != rgb_of(b.colors[k])) return false;
    return true;
}

std::string colour_text(std::uint32_t rgb)
{
    char s[8];
    std::snprintf(s, sizeof s, "#%06x", static_cast<unsigned>(rgb));
    return s;
}

// The shared palette while pictures are put onto it: which indices have a colour, and which
// ones pixels use.
struct SharedPalette {
    Palette palette{};
    bool    assigned[256] = {};
    bool    used[256] = {};

    // The index for a visible pixel of colour rgb that would like to keep index preferred
    // (-1: none); -1 when no index is left.
    int index_for(std::uint32_t rgb, int preferred)
    {
        if (preferred >= 1 && assigned[preferred] && rgb_of(palette.colors[preferred]) == rgb) return take(preferred);
        for (int k = 1; k < 256; ++k)
            if (assigned[k] && rgb_of(palette.colors[k]) == rgb) return take(k);
        for (int k = 1; k < 256; ++k)
            if (!used[k]) {
                palette.colors[k] = entry_of(rgb);
                assigned[k] = true;
                return take(k);
            }
        return -1;
    }

    int take(int k)
    {
        used[k] = true;
        return k;
    }
};

// One pixel of a picture that is mapped: see-through or a colour, and the index it had.
struct Pixel {
    bool          see_through;
    bool          partial;   // partly transparent
    std::uint32_t rgb;
    int           preferred;
};

Pixel pixel_at(const PngPicture& p, std::size_t i, bool has_zero, std::uint32_t zero)
{
    if (p.indexed) {
        const int index = p.pixels[i];
        const int alpha = index < int(p.alpha.size()) ? p.alpha[index] : 255;
        const std::uint32_t rgb = index < int(p.palette.size()) ? rgb_of(p.palette[index]) : 0;
        return {index == 0 || alpha == 0, alpha != 0 && alpha != 255, rgb, index};
    }
    const std::uint8_t* px = &p.pixels[i * 4];
    const std::uint32_t rgb = std::uint32_t(px[0]) << 16 | px[1] << 8 | px[2];
    const bool see_through = px[3] == 0 || (has_zero && rgb == zero);
    return {see_through, px[3] != 0 && px[3] != 255, rgb, -1};
}

bool has_transparent_pixel(const PngPicture& p)
{
    if (p.indexed) return false;
    for (std::size_t i = 3; i < p.pixels.size(); i += 4)
        if (p.pixels[i] == 0) return true;
    return false;
}

}  // namespace

int picture_from_pcx(const std::uint8_t* data, std::size_t size, IndexedPicture* out, std::string* error)
{
    FILE* f = size > 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, "rb") : nullptr;
    if (!f) {
        *error = "not an 8-bit PCX picture";
        return 0;
    }
    Palette palette{};
    Bitmap* b = pcx_read(f, &palette);
    std::fclose(f);
    if (!b) {
        *error = "not an 8-bit PCX picture, or cut short";
        return 0;
    }
    out->width = b->width;
    out->height = b->height;
    out->pixels.assign(b->pixels, b->pixels + std::size_t(b->width) * b->height);
    out->palette = palette;
    bitmap_free(b);
    return 1;
}

std::vector<std::uint8_t> picture_pcx_bytes(const IndexedPicture& p)
{
    return pcx_encode_picture(p.width, p.height, p.pixels.data(), p.width, p.palette);
}

std::vector<std::uint8_t> picture_png_bytes(const IndexedPicture& p)
{
    return png_indexed_bytes(p.width, p.height, p.pixels.data(), p.width, p.palette, true);
}

PngPicture picture_as_png(const IndexedPicture& picture)
{
    PngPicture p;
    p.width = picture.width;
    p.height = picture.height;
    p.indexed = true;
    p.pixels = picture.pixels;
    p.palette.assign(picture.palette.colors, picture.palette.colors + 256);
    return p;
}

std::vector<std::string> pictures_onto_palette(const std::vector<const PngPicture*>& pictures,
                                               const std::vector<std::string>& names, const PaletteRules& rules,
                                               std::vector<IndexedPicture>* out, std::vector<bool>* kept)
{
    // The palette most indexed pictures carry.
    SharedPalette shared;
    int best = -1, best_count = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (!pictures[i]->indexed) continue;
        int count = 0;
        const Palette mine = padded_palette(*pictures[i]);
        for (const PngPicture* other : pictures)
            if (other->indexed && same_colours(mine, padded_palette(*other))) ++count;
        if (count > best_count) best = int(i), best_count = count;
    }
    if (best >= 0) {
        shared.palette = padded_palette(*pictures[best]);
        for (bool& a : shared.assigned) a = true;
    } else {
        shared.palette.colors[0] = rules.has_zero ? rules.zero : PaletteEntry{};
        shared.assigned[0] = true;
    }
    shared.used[0] = true;

    kept->assign(pictures.size(), false);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const PngPicture& p = *pictures[i];
        if (best < 0 || !p.indexed || !same_colours(padded_palette(p), shared.palette)) continue;
        (*kept)[i] = true;
        for (const std::uint8_t v : p.pixels) shared.used[v] = true;
    }

    std::vector<std::string> problems;
    std::vector<std::vector<std::uint8_t>> mapped(pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const PngPicture& p = *pictures[i];
        if ((*kept)[i]) {
            mapped[i] = p.pixels;
            continue;
        }
        const bool has_zero = rules.has_zero || (best >= 0 && !p.indexed && !has_transparent_pixel(p));
        const std::uint32_t zero = rgb_of(rules.has_zero ? rules.zero : shared.palette.colors[0]);
        const std::size_t n = std::size_t(p.width) * p.height;
        mapped[i].resize(n);
        std::map<std::uint32_t, int> index_of;   // colour -> index, for this picture
        std::set<std::uint32_t> misfits;
        long partial = 0;
        bool any_see_through = false;
        for (std::size_t k = 0; k < n; ++k) {
            const Pixel px = pixel_at(p, k, has_zero, zero);
            if (px.partial) ++partial;
            if (px.see_through) {
                mapped[i][k] = 0;
                any_see_through = true;
                continue;
            }
            auto it = index_of.find(px.rgb);
            int index = it != index_of.end() && px.preferred < 0 ? it->second : shared.index_for(px.rgb, px.preferred);
            if (index < 0) {
                misfits.insert(px.rgb);
                index = 0;
            }
            index_of.emplace(px.rgb, index);
            mapped[i][k] = static_cast<std::uint8_t>(index);
        }
        if (partial > 0)
            problems.push_back(names[i] + ": " + std::to_string(partial) +
                               " pixels are partly transparent; a pixel is either see-through or opaque");
        if (!misfits.empty()) {
            const std::size_t colours = index_of.size() + (any_see_through ? 1 : 0);
            if (best < 0 && pictures.size() == 1)
                problems.push_back(names[i] + ": " + std::to_string(colours) +
                                   " colours; a picture holds at most 256, one of them the see-through index 0");
            else
                problems.push_back(names[i] + ": " + std::to_string(misfits.size()) + " of its " +
                                   std::to_string(colours) + " colours (" + colour_text(*misfits.begin()) +
                                   (misfits.size() > 1 ? ", ..." : "") +
                                   ") find no free index in the 256 colours its pictures share");
        }
    }
    if (!problems.empty()) return problems;

    out->clear();
    for (std::size_t i = 0; i < pictures.size(); ++i)
        out->push_back({pictures[i]->width, pictures[i]->height, std::move(mapped[i]), shared.palette});
    return problems;
}
