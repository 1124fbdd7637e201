// test_show_folder.cpp -- a show folder into package entries: .pcx pictures packed as they are,
// .png pictures put onto the palette the show draws their animation with, and the note of a
// folder of both.
#include <png.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fixtures.h"
#include "package/pack.h"
#include "picture_convert.h"
#include "show_folder.h"

namespace {

std::vector<PackFile> as_files(const std::vector<Entry>& entries)
{
    std::vector<PackFile> files;
    for (const Entry& e : entries) files.push_back({e.name, {e.data.begin(), e.data.end()}});
    return files;
}

IndexedPicture decoded(const std::vector<std::uint8_t>& pcx)
{
    IndexedPicture p;
    std::string error;
    EXPECT_EQ(picture_from_pcx(pcx.data(), pcx.size(), &p, &error), 1) << error;
    return p;
}

const std::vector<std::uint8_t>* entry_data(const ShowFolderBuild& build, const std::string& name)
{
    for (const PackFile& e : build.entries)
        if (e.name == name) return &e.data;
    return nullptr;
}

// The picture as an RGBA PNG in the colours of palette, index 0 see-through.
PngPicture rgba_in(const IndexedPicture& picture, const Palette& palette)
{
    PngPicture p;
    p.width = picture.width;
    p.height = picture.height;
    for (const std::uint8_t v : picture.pixels) {
        const PaletteEntry& c = palette.colors[v];
        p.pixels.insert(p.pixels.end(), {c.red, c.green, c.blue, std::uint8_t(v == 0 ? 0 : 255)});
    }
    return p;
}

std::vector<std::uint8_t> rgba_png_bytes(const PngPicture& p)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(p.width);
    image.height = png_uint_32(p.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, p.pixels.data(), 0, nullptr));
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, p.pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

}  // namespace

TEST(ShowFolder, AnUnpackedPackageBuildsBackByteForByte)
{
    // In the small show every picture of an animation carries a palette of its own; the show
    // draws each animation with its last picture's.
    const std::vector<Entry> entries = show_entries();
    ShowFolderBuild build;
    ASSERT_EQ(show_folder_to_package("out", as_files(entries), {}, &build), std::vector<std::string>{});
    EXPECT_EQ(build.notes, std::vector<std::string>{});
    std::vector<std::uint8_t> package;
    std::string error;
    ASSERT_EQ(pack_bytes(std::move(build.entries), &package, &error), 1) << error;
    const Bytes original = package_bytes(entries);
    EXPECT_TRUE(package == std::vector<std::uint8_t>(original.begin(), original.end()));
}

TEST(ShowFolder, PngAmongPcxGoesOntoThePaletteOfTheLastObjectsPicture)
{
    // Animation 0 draws body, head and star; star is last, so its palette is the one shown.
    const std::string folder = folder_of(0), ani = show_animation_names[0];
    const std::string body = folder + "/body.pcx", star = folder + "/star.pcx";
    std::vector<Entry> entries = show_entries();
    const IndexedPicture body_pcx = decoded({find_entry(entries, body)->data.begin(), find_entry(entries, body)->data.end()});
    const IndexedPicture star_pcx = decoded({find_entry(entries, star)->data.begin(), find_entry(entries, star)->data.end()});
    std::set<std::uint8_t> body_indices(body_pcx.pixels.begin(), body_pcx.pixels.end());
    body_indices.erase(0);
    const std::string colours = std::to_string(body_indices.size());

    // The body repainted as RGBA: in the star's colours (as the show shows it), or in its own.
    const struct {
        const char* name;
        const Palette* colours;
        bool reduce;
        std::vector<std::string> problems;
        std::string reduced;   // the start of the note of a reduced picture
    } cases[] = {
        {"in the shown colours", &star_pcx.palette, false, {}, ""},
        {"in its own colours", &body_pcx.palette, false,
         {"out/" + folder + "/body.png: uses " + colours + " colours, none of them in " + folder +
          "'s palette, which is that of out/" + star + " as it is and takes no new colour; add --reduce to draw it in "
          "the palette's colours, or make out/" + star + " a PNG (kvl-pcx to-png) so that the palette can take new "
          "ones"}, ""},
        {"in its own colours, reduced", &body_pcx.palette, true, {},
         "out/" + folder + "/body.png: " + colours + " colours reduced to "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PackFile> files = as_files(entries);
        for (PackFile& f : files)
            if (f.name == body) f = {folder + "/body.png", rgba_png_bytes(rgba_in(body_pcx, *c.colours))};
        PaletteRules rules;
        rules.reduce = c.reduce;
        ShowFolderBuild build;
        ASSERT_EQ(show_folder_to_package("out", files, rules, &build), c.problems);
        if (!c.problems.empty()) continue;
        ASSERT_EQ(build.notes.size(), c.reduced.empty() ? 1u : 2u);
        EXPECT_EQ(build.notes[0], "out/" + folder + ": body.png put onto the palette of out/" + star +
                                      ", the picture of the last object of out/" + ani +
                                      ", which the show draws with that picture's palette; the .pcx pictures are packed as they are");
        if (!c.reduced.empty()) {
            EXPECT_EQ(build.notes[1].rfind(c.reduced, 0), 0u) << build.notes[1];
        }
        for (const Entry& e : entries)
            if (e.name != body) {
                ASSERT_NE(entry_data(build, e.name), nullptr) << e.name;
                EXPECT_TRUE(*entry_data(build, e.name) == std::vector<std::uint8_t>(e.data.begin(), e.data.end())) << e.name;
            }
        const IndexedPicture built = decoded(*entry_data(build, body));
        for (int k = 0; k < 256; ++k)
            ASSERT_EQ(std::memcmp(&built.palette.colors[k], &star_pcx.palette.colors[k], 3), 0) << k;
        if (c.colours == &star_pcx.palette) {
            EXPECT_EQ(built.pixels, body_pcx.pixels);
        }
    }
}

TEST(ShowFolder, APngAsTheLastObjectsPictureCarriesThePaletteItIsPutOnto)
{
    // The star, last, as an indexed PNG (as kvl-pcx to-png writes it) keeps its own palette; as
    // an RGBA PNG it goes onto the first picture's, with its colours in free indices. Either way
    // it shows its own colours, and the .pcx pictures are packed as they are.
    const std::string folder = folder_of(0), star = folder + "/star.pcx", body = folder + "/body.pcx";
    std::vector<Entry> entries = show_entries();
    const IndexedPicture star_pcx = decoded({find_entry(entries, star)->data.begin(), find_entry(entries, star)->data.end()});
    const IndexedPicture body_pcx = decoded({find_entry(entries, body)->data.begin(), find_entry(entries, body)->data.end()});
    const struct {
        const char* name;
        std::vector<std::uint8_t> png;
        std::string note;
        const Palette* palette;   // at the indices the .pcx pictures use
    } cases[] = {
        {"indexed", picture_png_bytes(star_pcx),
         "out/" + folder + ": star.png put onto the palette of out/" + folder + "/star.png, the picture of the last "
         "object of out/" + show_animation_names[0] + ", which the show draws with that picture's palette; the .pcx "
         "pictures are packed as they are",
         &star_pcx.palette},
        {"RGBA", rgba_png_bytes(rgba_in(star_pcx, star_pcx.palette)),
         "out/" + folder + ": star.png put onto the palette of out/" + body + ", the one most of the folder's indexed "
         "pictures carry (the first of equals); the .pcx pictures are packed as they are",
         &body_pcx.palette},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PackFile> files = as_files(entries);
        for (PackFile& f : files)
            if (f.name == star) f = {folder + "/star.png", c.png};
        ShowFolderBuild build;
        ASSERT_EQ(show_folder_to_package("out", files, {}, &build), std::vector<std::string>{});
        EXPECT_EQ(build.notes, std::vector<std::string>{c.note});
        EXPECT_TRUE(*entry_data(build, body) == std::vector<std::uint8_t>(find_entry(entries, body)->data.begin(), find_entry(entries, body)->data.end()));
        const IndexedPicture built = decoded(*entry_data(build, star));
        for (std::size_t i = 0; i < built.pixels.size(); ++i) {
            ASSERT_EQ(built.pixels[i] == 0, star_pcx.pixels[i] == 0) << i;
            if (built.pixels[i] != 0) {
                ASSERT_EQ(std::memcmp(&built.palette.colors[built.pixels[i]], &star_pcx.palette.colors[star_pcx.pixels[i]], 3), 0) << i;
            }
        }
        for (const std::uint8_t v : body_pcx.pixels)
            ASSERT_EQ(std::memcmp(&built.palette.colors[v], &c.palette->colors[v], 3), 0) << int(v);
    }
}
