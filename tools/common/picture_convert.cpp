// picture_convert.cpp -- PCX and PNG pictures, and one palette for a set of them.
#include "picture_convert.h"

#include <libimagequant.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>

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

// The input whose palette most indexed inputs carry, the first of equals; -1 when none is indexed.
int most_carried_palette(const std::vector<PaletteInput>& inputs)
{
    int best = -1;
    std::size_t best_count = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (!inputs[i].picture->indexed) continue;
        std::size_t count = 0;
        const Palette mine = padded_palette(*inputs[i].picture);
        for (const PaletteInput& other : inputs)
            if (other.picture->indexed && same_colours(mine, padded_palette(*other.picture))) ++count;
        if (count > best_count) best = int(i), best_count = count;
    }
    return best;
}

// How many, with the word in the singular or the plural: "1 index", "128 indices".
std::string count_of(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::vector<std::uint32_t> sorted_once(std::vector<std::uint32_t> v)
{
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

// A pixel's colour in a mapped picture when it is see-through.
constexpr std::uint32_t see_through = 1u << 24;

// The shared palette while pictures are put onto it: which indices have a colour, and which
// ones pixels use. A fixed palette is a PCX's that is packed as it is: no colour can change.
struct SharedPalette {
    Palette palette{};
    bool    assigned[256] = {};
    bool    used[256] = {};
    bool    fixed = false;

    bool holds(int k, std::uint32_t rgb) const { return k >= 1 && assigned[k] && rgb_of(palette.colors[k]) == rgb; }
    bool costs_nothing(int k) const { return fixed || used[k]; }

    // The index that has the colour rgb already, -1 when none: preferred, else the lowest one, an
    // index pixels use before one that would take a free index.
    int holding(std::uint32_t rgb, int preferred) const
    {
        if (holds(preferred, rgb) && costs_nothing(preferred)) return preferred;
        for (int k = 1; k < 256; ++k)
            if (holds(k, rgb) && costs_nothing(k)) return k;
        if (holds(preferred, rgb)) return preferred;
        for (int k = 1; k < 256; ++k)
            if (holds(k, rgb)) return k;
        return -1;
    }

    // The colours pixels can take without a free index, sorted.
    std::vector<std::uint32_t> colours_at_no_cost() const
    {
        std::vector<std::uint32_t> out;
        for (int k = 1; k < 256; ++k)
            if (assigned[k] && costs_nothing(k)) out.push_back(rgb_of(palette.colors[k]));
        return sorted_once(std::move(out));
    }

    int free_count() const
    {
        int n = 0;
        for (int k = 1; k < 256 && !fixed; ++k) n += used[k] ? 0 : 1;
        return n;
    }

    // The index for a visible pixel of colour rgb that would like to keep index preferred
    // (-1: none); -1 when no index is left.
    int index_for(std::uint32_t rgb, int preferred)
    {
        const int k = holding(rgb, preferred);
        if (k >= 0) return take(k);
        for (int k = 1; k < 256 && !fixed; ++k)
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

// A picture that is put onto the palette by colour.
struct Mapped {
    std::size_t                input;
    std::vector<std::uint32_t> colours;    // per pixel: its colour, or see_through
    std::vector<std::uint32_t> distinct;   // its visible colours, sorted
    std::vector<std::uint32_t> lacking;    // those that need a free index, sorted
    std::vector<std::uint8_t>  pixels;     // the indices it gets
};

// The pixels of p as colours: see-through when of index 0 or an alpha below the threshold, or
// (RGB pictures) of the zero colour when has_zero.
std::vector<std::uint32_t> pixel_colours(const PngPicture& p, int threshold, bool has_zero, std::uint32_t zero)
{
    const std::size_t n = std::size_t(p.width) * p.height;
    std::vector<std::uint32_t> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (p.indexed) {
            const int index = p.pixels[i];
            const int alpha = index < int(p.alpha.size()) ? p.alpha[index] : 255;
            const std::uint32_t rgb = index < int(p.palette.size()) ? rgb_of(p.palette[index]) : 0;
            out[i] = index == 0 || alpha < threshold ? see_through : rgb;
            continue;
        }
        const std::uint8_t* px = &p.pixels[i * 4];
        const std::uint32_t rgb = std::uint32_t(px[0]) << 16 | px[1] << 8 | px[2];
        out[i] = px[3] < threshold || (has_zero && rgb == zero) ? see_through : rgb;
    }
    return out;
}

bool has_see_through_pixel(const PngPicture& p, int threshold)
{
    if (p.indexed) return false;
    for (std::size_t i = 3; i < p.pixels.size(); i += 4)
        if (p.pixels[i] < threshold) return true;
    return false;
}

// What the colour-reduction library hands out, released on every way out.
struct LiqDelete {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};
template <typename T> using LiqOwned = std::unique_ptr<T, LiqDelete>;

liq_color liq_of(std::uint32_t rgb) { return {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255}; }

// Reduces the pictures together: one quantisation over all their colours, which may use every
// colour pixels already have in the palette (fixed colours of the quantisation) and the free
// indices for colours of its own; then each picture is drawn in the result, dithered or not.
// Sets each picture's pixels and takes the indices in shared. Empty, or why it failed.
std::string reduce_together(const std::vector<Mapped*>& group, const std::vector<PaletteInput>& inputs,
                            bool dither, SharedPalette* shared)
{
    const std::vector<std::uint32_t> kept_colours = shared->colours_at_no_cost();
    // The palette's colours, the free indices and one see-through colour: at most 256.
    const int colours = int(kept_colours.size()) + shared->free_count() + 1;

    LiqOwned<liq_attr> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), std::clamp(colours, 2, 256)) != LIQ_OK) return "out of memory";
    LiqOwned<liq_histogram> histogram(liq_histogram_create(attr.get()));
    if (!histogram) return "out of memory";
    std::vector<std::vector<std::uint8_t>> rgba(group.size());
    std::vector<LiqOwned<liq_image>> images;
    for (std::size_t g = 0; g < group.size(); ++g) {
        const PngPicture& p = *inputs[group[g]->input].picture;
        for (const std::uint32_t c : group[g]->colours) {
            const liq_color l = c == see_through ? liq_color{0, 0, 0, 0} : liq_of(c);
            rgba[g].insert(rgba[g].end(), {l.r, l.g, l.b, l.a});
        }
        images.emplace_back(liq_image_create_rgba(attr.get(), rgba[g].data(), p.width, p.height, 0));
        if (!images.back() || liq_histogram_add_image(histogram.get(), attr.get(), images.back().get()) != LIQ_OK)
            return "out of memory";
    }
    for (const std::uint32_t c : kept_colours) liq_histogram_add_fixed_color(histogram.get(), liq_of(c), 0);
    liq_histogram_add_fixed_color(histogram.get(), {0, 0, 0, 0}, 0);
    liq_result* quantised = nullptr;
    const liq_error e = liq_histogram_quantize(histogram.get(), attr.get(), &quantised);
    LiqOwned<liq_result> result(quantised);
    if (e != LIQ_OK || !result) return "the colour reduction failed (error " + std::to_string(int(e)) + ")";
    liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f);

    // The result's colours onto the palette: see-through ones to index 0 (-1 here), the others
    // to the index with the colour or a free one. A colour that finds none (never, as the
    // result holds the fixed colours and no more new ones than there are free indices) takes the
    // nearest one that did.
    const liq_palette* lp = liq_get_palette(result.get());
    int index_of[256];
    for (unsigned i = 0; i < lp->count; ++i) {
        const liq_color& c = lp->entries[i];
        index_of[i] = c.a < 128 ? -1 : shared->index_for(std::uint32_t(c.r) << 16 | c.g << 8 | c.b, -1);
    }
    auto nearest = [&](std::uint32_t rgb) {
        long best = -1;
        int found = 0;
        for (unsigned i = 0; i < lp->count; ++i) {
            if (index_of[i] <= 0) continue;
            const liq_color& c = lp->entries[i];
            const long dr = long(c.r) - long(rgb >> 16 & 255), dg = long(c.g) - long(rgb >> 8 & 255),
                       db = long(c.b) - long(rgb & 255);
            const long d = dr * dr + dg * dg + db * db;
            if (best < 0 || d < best) best = d, found = index_of[i];
        }
        return found;
    };
    for (std::size_t g = 0; g < group.size(); ++g) {
        Mapped& m = *group[g];
        std::vector<std::uint8_t> remapped(m.colours.size());
        if (liq_write_remapped_image(result.get(), images[g].get(), remapped.data(), remapped.size()) != LIQ_OK)
            return "out of memory";
        m.pixels.resize(m.colours.size());
        for (std::size_t i = 0; i < m.colours.size(); ++i) {
            const int index = index_of[remapped[i]];
            m.pixels[i] = m.colours[i] == see_through ? 0 : std::uint8_t(index > 0 ? index : nearest(m.colours[i]));
        }
    }
    return {};
}

// The problems of pictures whose colours find too few free indices: each that alone brings more
// than there are, or, when none does, one line for them all.
std::vector<std::string> lacking_problems(const std::vector<Mapped>& mapped, std::size_t lacking,
                                          const std::vector<PaletteInput>& inputs, const SharedPalette& shared,
                                          int source, const std::string& palette_name)
{
    const std::size_t free = std::size_t(shared.free_count());
    std::vector<std::string> problems;
    for (const Mapped& m : mapped) {
        if (m.lacking.size() <= free) continue;
        const std::string& name = inputs[m.input].name;
        std::string uses = name + ": uses " + count_of(m.distinct.size(), "colour", "colours");
        if (m.lacking.size() < m.distinct.size())
            uses += ", " + std::to_string(m.lacking.size()) + " of them not in " + palette_name;
        if (shared.fixed) {
            const std::string& from = inputs[source].name;
            if (m.lacking.size() == m.distinct.size()) uses += ", none of them in " + palette_name;
            problems.push_back(uses + ", which is that of " + from +
                               " as it is and takes no new colour; add --reduce to draw it in the palette's colours, or "
                               "make " + from + " a PNG (kvl-pcx to-png) so that the palette can take new ones");
        } else {
            const bool all_new = m.lacking.size() == m.distinct.size();
            problems.push_back(uses + "; " + count_of(free, "index is", "indices are") + " free in " +
                               (all_new ? palette_name : std::string("it")) + "; add --reduce, or repaint it with at most " +
                               count_of(free, "colour", "colours") + (all_new ? "" : " that the palette lacks"));
        }
    }
    if (!problems.empty()) return problems;
    std::string names, counts;
    for (const Mapped& m : mapped) {
        if (m.lacking.empty()) continue;
        names += (names.empty() ? "" : ", ") + inputs[m.input].name;
        counts += (counts.empty() ? "" : ", ") + std::to_string(m.lacking.size());
    }
    problems.push_back(names + ": " + count_of(lacking, "colour", "colours") + " that " + palette_name +
                       " lacks between them (" + counts + "); " + count_of(free, "index is", "indices are") +
                       " free in it; add --reduce, or repaint them with at most " + std::to_string(free) +
                       " such colours in all");
    return problems;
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

const char* const picture_options_help =
    "  --alpha-threshold N   pixels of an alpha of N or more are opaque, the others see-through\n"
    "                        (0 to 255, default 128: an anti-aliased edge pixel more than half\n"
    "                        covered is drawn); 0 makes every pixel opaque\n"
    "  --reduce              reduce the colours of pictures that find too few free indices in\n"
    "                        the palette to the palette's colours and its free indices, all such\n"
    "                        pictures together; pictures whose colours fit are never touched\n"
    "  --dither              --reduce with dithering\n";

int picture_alpha_threshold_read(const std::string& text, int* out)
{
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    const int v = std::stoi(text);
    if (v > 255) return 0;
    *out = v;
    return 1;
}

PaletteOutcome pictures_onto_palette(const std::vector<PaletteInput>& inputs, int from,
                                     const std::string& palette_name, const PaletteRules& rules)
{
    PaletteOutcome outcome;
    const int source = from >= 0 && inputs[from].picture->indexed ? from : most_carried_palette(inputs);
    SharedPalette shared;
    if (source >= 0) {
        shared.palette = padded_palette(*inputs[source].picture);
        for (bool& a : shared.assigned) a = true;
        shared.fixed = source == from && inputs[source].as_is;
    } else {
        shared.palette.colors[0] = rules.has_zero ? rules.zero : PaletteEntry{};
        shared.assigned[0] = true;
    }
    shared.used[0] = true;

    outcome.kept.assign(inputs.size(), false);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const PngPicture& p = *inputs[i].picture;
        const bool carries = source >= 0 && p.indexed && same_colours(padded_palette(p), shared.palette);
        if (!inputs[i].as_is && !carries) continue;
        outcome.kept[i] = true;
        for (const std::uint8_t v : p.pixels) shared.used[v] = true;
    }

    std::vector<Mapped> mapped;
    std::vector<std::uint32_t> lacking;
    const std::vector<std::uint32_t> at_no_cost = shared.colours_at_no_cost();
    const std::uint32_t zero = rgb_of(rules.has_zero ? rules.zero : shared.palette.colors[0]);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (outcome.kept[i]) continue;
        const PngPicture& p = *inputs[i].picture;
        const bool has_zero = rules.has_zero || (source >= 0 && !p.indexed && !has_see_through_pixel(p, rules.alpha_threshold));
        Mapped m{i, pixel_colours(p, rules.alpha_threshold, has_zero, zero), {}, {}, {}};
        m.distinct = sorted_once(m.colours);
        if (!m.distinct.empty() && m.distinct.back() == see_through) m.distinct.pop_back();
        std::set_difference(m.distinct.begin(), m.distinct.end(), at_no_cost.begin(), at_no_cost.end(),
                            std::back_inserter(m.lacking));
        lacking.insert(lacking.end(), m.lacking.begin(), m.lacking.end());
        mapped.push_back(std::move(m));
    }
    lacking = sorted_once(std::move(lacking));

    // Every colour the palette lacks takes a free index when there are enough; else the pictures
    // that bring such colours are reduced together, or refused with the numbers.
    std::vector<Mapped*> group;
    if (lacking.size() > std::size_t(shared.free_count())) {
        if (!rules.reduce && !rules.dither) {
            outcome.problems = lacking_problems(mapped, lacking.size(), inputs, shared, source, palette_name);
            return outcome;
        }
        for (Mapped& m : mapped)
            if (!m.lacking.empty()) group.push_back(&m);
        const std::string why = reduce_together(group, inputs, rules.dither, &shared);
        if (!why.empty()) {
            for (const Mapped* m : group) outcome.problems.push_back(inputs[m->input].name + ": " + why);
            return outcome;
        }
        for (const Mapped* m : group) {
            bool shows[256] = {};
            for (const std::uint8_t v : m->pixels) shows[v] = true;
            const auto shown = std::count(shows + 1, shows + 256, true);
            outcome.notes.push_back(inputs[m->input].name + ": " + count_of(m->distinct.size(), "colour", "colours") +
                                    " reduced to " + std::to_string(shown) + " of " + palette_name +
                                    (rules.dither ? ", dithered" : ""));
        }
    }
    for (Mapped& m : mapped) {
        if (!m.pixels.empty()) continue;   // reduced
        const PngPicture& p = *inputs[m.input].picture;
        m.pixels.resize(m.colours.size());
        for (std::size_t k = 0; k < m.colours.size(); ++k)
            m.pixels[k] = m.colours[k] == see_through
                              ? 0
                              : std::uint8_t(shared.index_for(m.colours[k], p.indexed ? p.pixels[k] : -1));
    }

    outcome.source = source;
    outcome.palette = shared.palette;
    outcome.pictures.resize(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (!inputs[i].as_is) outcome.pictures[i] = {inputs[i].picture->width, inputs[i].picture->height, inputs[i].picture->pixels, shared.palette};
    for (Mapped& m : mapped) outcome.pictures[m.input].pixels = std::move(m.pixels);
    return outcome;
}
