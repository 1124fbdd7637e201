// show_folder.cpp -- package entries to a show folder's files and back.
#include "show_folder.h"

#include <algorithm>
#include <set>
#include <type_traits>

#include "ani_file.h"
#include "ani_text.h"
#include "figure_compile.h"
#include "figure_text.h"
#include "picture_convert.h"
#include "png_read.h"
#include "running_order_text.h"

namespace {

constexpr const char* ani_ext = ".ani";
constexpr const char* text_ext = ".json";
constexpr const char* pcx_ext = ".pcx";
constexpr const char* png_ext = ".png";

bool ends_with(const std::string& s, const char* suffix) { return s.ends_with(suffix); }

// Assumes the name ends with from. For example, "pics/a.pcx" with ".pcx" and ".png" gives
// "pics/a.png".
std::string with_ext(const std::string& name, const char* from, const char* to)
{
    return name.substr(0, name.size() - std::string(from).size()) + to;
}

// "pics/sub/a.png" gives "pics/sub", and "a.png" gives the empty string, which stands for the top
// folder.
std::string folder_of(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? "" : name.substr(0, slash);
}

// A name is skipped when it ends in "~" or when any of its path parts begins with a dot. For
// example, ".git/x" and "pics/.cache/a.png" are skipped, while "pics/a.b.png" is not.
bool skipped_name(const std::string& name)
{
    if (name.ends_with("~")) return true;
    std::size_t start = 0;
    for (;;) {
        if (start < name.size() && name[start] == '.') return true;
        const std::size_t slash = name.find('/', start);
        if (slash == std::string::npos) return false;
        start = slash + 1;
    }
}

// A picture of the folder on its way to the shared palette.
struct PictureFile {
    // Points into the files vector passed to show_folder_to_package, so that vector must outlive
    // every PictureFile.
    const PackFile* file;
    // The entry name the picture becomes, which always ends in .pcx.
    std::string     entry;
    PngPicture      picture;
    bool            was_pcx;
};

// The picture whose palette the show draws an animation with: that of its last object.
struct Display {
    std::string animation;   // the file of the animation
    std::string entry;       // the picture's entry, lower case as the package finds it
};

// Lowers only ASCII A to Z and leaves all other bytes as they are.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The name a byte field holds, up to its first zero byte.
std::string field_text(const std::uint8_t* field, std::size_t size)
{
    // Stops at the first zero byte, or at size when there is none, so a full field without a zero
    // gives all size bytes.
    std::size_t n = 0;
    while (n < size && field[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

// Records the picture the animation's last object shows, built from the folder and name fields by
// ani_picture_name.
void add_display(const std::string& file, const AniFile& ani, std::vector<Display>* out)
{
    // An animation without objects records no display.
    if (ani.objects.empty()) return;
    const std::string folder = field_text(ani.folder, ani_folder_size);
    const std::string name = field_text(ani.objects.back().name, ani_name_size);
    out->push_back({file, lower(ani_picture_name(folder, name))});
}

// The pictures of one folder onto their palette, and the note of a folder of .pcx and .png
// pictures.
PaletteOutcome folder_onto_palette(const std::string& dir, const std::string& folder,
                                   const std::vector<PictureFile>& pictures, const std::vector<Display>& displays,
                                   const PaletteRules& rules, std::vector<std::string>* notes)
{
    // inputs is kept in the same order as pictures, so from and outcome.source index both vectors.
    std::vector<PaletteInput> inputs;
    for (const PictureFile& p : pictures) inputs.push_back({&p.picture, dir + "/" + p.file->name, p.was_pcx});
    // The display picture of the first animation whose display picture is here, a .pcx first: its
    // palette cannot change, so every picture is put onto it.
    int from = -1;
    const Display* shown_by = nullptr;
    // Takes the first display whose picture is a .pcx of this folder; only when there is none, the
    // first whose picture is a .png here. Once from is set, later matches change nothing. When no
    // animation shows a picture of the folder, from stays -1 and pictures_onto_palette chooses.
    for (const bool pcx : {true, false})
        for (const Display& d : displays)
            for (std::size_t i = 0; i < pictures.size() && from < 0; ++i)
                if (pictures[i].was_pcx == pcx && pictures[i].entry == d.entry) from = int(i), shown_by = &d;
    // For example "pics's palette", or "the top folder's palette" for pictures at the top.
    const std::string palette_name = (folder.empty() ? std::string("the top folder") : folder) + "'s palette";
    PaletteOutcome outcome = pictures_onto_palette(inputs, from, palette_name, rules);

    std::string pngs;
    bool any_pcx = false;
    for (const PictureFile& p : pictures) {
        any_pcx = any_pcx || p.was_pcx;
        // The .png names are listed relative to the folder: "pics/a.png" in folder "pics" is
        // listed as "a.png".
        if (!p.was_pcx) pngs += (pngs.empty() ? "" : ", ") + p.file->name.substr(folder.empty() ? 0 : folder.size() + 1);
    }
    // A note is written only for a folder that holds both kinds of picture, whose palette step
    // found no problem and named a source picture.
    if (any_pcx && !pngs.empty() && outcome.problems.empty() && outcome.source >= 0) {
        std::string note = dir + "/" + (folder.empty() ? "." : folder) + ": " + pngs + " put onto the palette of " +
                           inputs[outcome.source].name;
        // When the source equals from, from is at least 0, so shown_by was set in the same step
        // and is not null.
        if (outcome.source == from)
            note += ", the picture of the last object of " + dir + "/" + shown_by->animation +
                    ", which the show draws with that picture's palette";
        else
            note += ", the one most of the folder's indexed pictures carry (the first of equals)";
        notes->push_back(note + "; the .pcx pictures are packed as they are");
    }
    return outcome;
}

}  // namespace

std::string show_folder_file_name(const std::string& entry_name)
{
    // The running order entry is tested first, so show.run becomes show.json and not a name from
    // the rules below.
    if (entry_name == running_order_entry) return running_order_text_file;
    if (ends_with(entry_name, ani_ext)) return with_ext(entry_name, ani_ext, text_ext);
    if (ends_with(entry_name, pcx_ext)) return with_ext(entry_name, pcx_ext, png_ext);
    return entry_name;
}

// Stops at the first entry that fails and returns 0. files then keeps the entries converted before
// it.
int show_folder_from_package(const std::vector<PackFile>& entries, std::vector<PackFile>* files, std::string* error)
{
    files->clear();
    std::set<std::string> names;
    for (const PackFile& e : entries) {
        PackFile f{show_folder_file_name(e.name), {}};
        // The running order entry is decoded and written back out as show.json text.
        if (e.name == running_order_entry) {
            RunningOrder order;
            std::string why;
            if (!running_order_read(e.data.data(), e.data.size(), &order, &why)) {
                *error = "entry \"" + e.name + "\": " + why;
                return 0;
            }
            const std::string text = running_order_text_write(order);
            f.data.assign(text.begin(), text.end());
        } else if (f.name == running_order_text_file) {
            *error = "entry \"" + e.name + "\": its text would be " + f.name +
                     ", which a show folder keeps for the running order; rename the animation";
            return 0;
        } else if (f.name == show_folder_tune_file) {
            *error = "entry \"" + e.name + "\": its file would be " + f.name +
                     ", which a show folder keeps for the text of its soundtrack; rename the entry";
            return 0;
        } else if (ends_with(e.name, ani_ext)) {
            AniFile ani;
            const std::string why = ani_file_decode(e.data.data(), e.data.size(), &ani);
            if (!why.empty()) {
                *error = "entry \"" + e.name + "\": " + why;
                return 0;
            }
            const std::string text = ani_text_write(ani);
            f.data.assign(text.begin(), text.end());
        } else if (ends_with(e.name, pcx_ext)) {
            IndexedPicture picture;
            std::string why;
            if (!picture_from_pcx(e.data.data(), e.data.size(), &picture, &why)) {
                *error = "entry \"" + e.name + "\": " + why;
                return 0;
            }
            f.data = picture_png_bytes(picture);
            if (f.data.empty()) {
                *error = "entry \"" + e.name + "\": the PNG encoder failed";
                return 0;
            }
        } else {
            f.data = e.data;
        }
        // Catches two entries that map to one file. For example, "a.pcx" and an entry already
        // named "a.png" both become "a.png".
        if (!names.insert(f.name).second) {
            *error = "entry \"" + e.name + "\": another entry also becomes the file " + f.name;
            return 0;
        }
        files->push_back(std::move(f));
    }
    return 1;
}

std::vector<std::string> show_folder_to_package(const std::string& dir, const std::vector<PackFile>& files,
                                                const PaletteRules& rules, ShowFolderBuild* out,
                                                ShowFolderCache* cache)
{
    *out = ShowFolderBuild{};
    // Without a cache, a local one that starts empty is used, so every file is converted.
    // converted is cleared on every build, so it lists only this build's conversions.
    ShowFolderCache none;
    ShowFolderCache& kept = cache ? *cache : none;
    kept.converted.clear();
    // The entry of kept[name] made from source, converted anew by convert when the source changed.
    auto up_to_date = [&](auto& map, const PackFile& f, auto convert) -> auto& {
        auto it = map.find(f.name);
        if (it == map.end() || it->second.source != f.data) {
            it = map.insert_or_assign(f.name, typename std::decay_t<decltype(map)>::mapped_type{}).first;
            it->second.source = f.data;
            convert(it->second);
            kept.converted.push_back(f.name);
        }
        return it->second;
    };
    // Points into files. It is set when show.json is seen, even if that text fails to read.
    const std::vector<std::uint8_t>* order_source = nullptr;
    std::vector<std::string> problems;
    std::map<std::string, std::vector<PictureFile>> folders;   // picture folder -> its pictures
    std::vector<Display> displays;
    // The built-in order is used when the folder has no show.json, so figure texts still compile.
    RunningOrder order = running_order_builtin();
    bool order_read = true;   // false: show.json has a problem, so the figures wait for it
    std::vector<std::pair<const PackFile*, FigureText>> figure_texts;
    auto shown = [&](const PackFile& f) { return dir + "/" + f.name; };
    // The first file that gives an entry keeps it. A later file giving the same entry, or a name
    // pack_name_problem refuses, becomes a problem and is not added.
    auto add = [&](const PackFile& f, std::string entry, std::vector<std::uint8_t> data) {
        const std::string name_problem = pack_name_problem(entry);
        if (!name_problem.empty()) {
            problems.push_back(shown(f) + ": " + name_problem);
            return;
        }
        const auto [it, fresh] = out->source_of.emplace(entry, f.name);
        if (!fresh) {
            problems.push_back(shown(f) + ": gives the entry \"" + entry + "\", as " + dir + "/" + it->second + " does");
            return;
        }
        out->entries.push_back({std::move(entry), std::move(data)});
    };

    for (const PackFile& f : files) {
        // Skipped names are tested first, so a hidden or backup file is never converted, whatever
        // its extension.
        if (skipped_name(f.name)) {
            out->skipped.push_back(f.name);
        } else if (f.name == show_folder_tune_file) {
            // The soundtrack text is neither packed nor listed as skipped.
            continue;
        } else if (f.name == running_order_text_file) {
            order_source = &f.data;
            std::vector<std::uint8_t> bytes;
            std::string error;
            const std::string text(f.data.begin(), f.data.end());
            // show.json is not cached; it is read and encoded again on every build.
            // running_order_lines is filled only when the text reads.
            if (!running_order_text_read(text, shown(f), &order, &error, &out->running_order_lines) ||
                !running_order_write(order, &bytes, &error)) {
                problems.push_back(error);
                // This stops every figure text from compiling, because the figures depend on the
                // order. Only show.json's own problem is reported for them.
                order_read = false;
            } else {
                add(f, running_order_entry, std::move(bytes));
            }
        } else if (ends_with(f.name, figure_text_ext)) {
            // Figure texts are only read here. They are compiled after the loop, once the sizes of
            // all pictures are known.
            FigureText figure;
            std::string error;
            if (!figure_text_read(std::string(f.data.begin(), f.data.end()), shown(f), &figure, &error))
                problems.push_back(error);
            else
                figure_texts.emplace_back(&f, std::move(figure));
        } else if (ends_with(f.name, text_ext)) {
            // Only a plain .json file reaches this branch, because show.json, tune.json and figure
            // texts were matched earlier.
            const ShowFolderCache::Text& t = up_to_date(kept.texts, f, [&](ShowFolderCache::Text& t) {
                // A failure that leaves no message still gets one, so that an empty error always
                // means the text read.
                if (!ani_text_read(std::string(f.data.begin(), f.data.end()), shown(f), &t.ani, &t.error) &&
                    t.error.empty())
                    t.error = shown(f) + ": does not read";
            });
            if (!t.error.empty()) {
                problems.push_back(t.error);
                continue;
            }
            // The display is recorded before add, so it counts even when add then refuses the
            // entry.
            add_display(f.name, t.ani, &displays);
            add(f, with_ext(f.name, text_ext, ani_ext), ani_file_encode(t.ani));
        } else if (ends_with(f.name, png_ext)) {
            const ShowFolderCache::Picture& png = up_to_date(kept.pngs, f, [&](ShowFolderCache::Picture& p) {
                if (!png_read_bytes(f.data.data(), f.data.size(), &p.picture, &p.error) && p.error.empty())
                    p.error = "does not decode";
            });
            if (!png.error.empty()) {
                problems.push_back(shown(f) + ": " + png.error);
                continue;
            }
            // The picture is copied into its folder's list under its .pcx entry name. The .png
            // itself is packed only after the palette step.
            folders[folder_of(f.name)].push_back({&f, with_ext(f.name, png_ext, pcx_ext), png.picture, false});
        } else if (ends_with(f.name, pcx_ext)) {
            // Packed as it is. Its indices and palette count when the folder has .png pictures
            // too; one that does not decode is left to the checks, which find it when an
            // animation shows it.
            IndexedPicture pcx;
            std::string error;
            // A .pcx that does not decode is still packed, but it takes no part in its folder's
            // palette.
            if (picture_from_pcx(f.data.data(), f.data.size(), &pcx, &error))
                folders[folder_of(f.name)].push_back({&f, f.name, picture_as_png(pcx), true});
            add(f, f.name, f.data);
        } else {
            if (ends_with(f.name, ani_ext)) {
                AniFile ani;
                // A binary .ani that decodes gives a display just as a text does; one that does
                // not decode is packed with no display.
                if (ani_file_decode(f.data.data(), f.data.size(), &ani).empty()) add_display(f.name, ani, &displays);
            }
            add(f, f.name, f.data);
        }
    }

    // The figure texts, once the running order and the pictures' sizes are known.
    std::map<std::string, RigPicture> sizes;   // picture entry -> its size
    // The sizes are keyed by .pcx entry names as they appear in the files, and cover both decoded
    // .pcx pictures and .png pictures.
    for (const auto& [folder, pictures] : folders)
        for (const PictureFile& p : pictures) sizes[p.entry] = {p.picture.width, p.picture.height};
    for (const auto& [file, figure] : figure_texts) {
        // break rather than continue: no figure compiles while show.json has a problem.
        if (!order_read) break;
        const std::string entry = figure_text_stem(file->name) + ani_ext;
        // A figure names its pictures without folder or extension. The key is rebuilt as
        // folder/picture.pcx.
        const auto size_of = [&, &folder = figure.folder](const std::string& picture, RigPicture* size) {
            const auto it = sizes.find(folder + "/" + picture + pcx_ext);
            if (it == sizes.end()) return false;
            *size = it->second;
            return true;
        };
        // Compiled again when the text, the running order or a picture's size changed.
        std::map<std::string, std::pair<int, int>> used;
        // The cache key holds only the sizes under the figure's folder, including subfolders. A
        // size change elsewhere does not recompile the figure.
        for (const auto& [picture, size] : sizes)
            if (picture.starts_with(figure.folder + "/")) used[picture] = {size.width, size.height};
        // With no show.json the key is empty bytes, so adding or removing show.json also forces a
        // recompile.
        const std::vector<std::uint8_t> order_bytes = order_source ? *order_source : std::vector<std::uint8_t>{};
        auto it = kept.figures.find(file->name);
        if (it == kept.figures.end() || it->second.source != file->data || it->second.order_source != order_bytes ||
            it->second.sizes != used) {
            ShowFolderCache::Figure fresh{file->data, order_bytes, used, {}, {}};
            // A failure that leaves no message still gets one. The failed result is cached like a
            // success, so an unchanged text is not compiled again just to fail.
            if (!figure_compile(figure, shown(*file), size_of, order, lower(entry), &fresh.ani, &fresh.error) &&
                fresh.error.empty())
                fresh.error = shown(*file) + ": does not compile";
            it = kept.figures.insert_or_assign(file->name, std::move(fresh)).first;
            kept.converted.push_back(file->name);
        }
        if (!it->second.error.empty()) {
            problems.push_back(it->second.error);
            continue;
        }
        add_display(file->name, it->second.ani, &displays);
        add(*file, entry, ani_file_encode(it->second.ani));
    }

    // A folder with only .pcx pictures needs no palette step, since its pictures were already
    // added as they are.
    for (auto& [folder, pictures] : folders) {
        const bool any_png = std::any_of(pictures.begin(), pictures.end(), [](const PictureFile& p) { return !p.was_pcx; });
        if (!any_png) continue;
        // Put onto the palette again when a picture, or an animation that may give the palette,
        // changed.
        ShowFolderCache::Folder key;
        // The key holds the pictures' names and bytes in files order, plus every display of the
        // whole show. A change in any animation's last picture therefore redoes every folder that
        // has a .png.
        for (const PictureFile& p : pictures) key.sources.emplace_back(p.file->name, p.file->data);
        for (const Display& d : displays) key.displays.push_back(d.animation + " " + d.entry);
        auto it = kept.folders.find(folder);
        if (it == kept.folders.end() || it->second.sources != key.sources || it->second.displays != key.displays) {
            key.outcome = folder_onto_palette(dir, folder, pictures, displays, rules, &key.notes);
            it = kept.folders.insert_or_assign(folder, std::move(key)).first;
            kept.converted.push_back((folder.empty() ? std::string(".") : folder) + "/*.png");
        }
        const PaletteOutcome& outcome = it->second.outcome;
        // The folder's own note comes first, then the palette step's problems and notes.
        out->notes.insert(out->notes.end(), it->second.notes.begin(), it->second.notes.end());
        problems.insert(problems.end(), outcome.problems.begin(), outcome.problems.end());
        out->notes.insert(out->notes.end(), outcome.notes.begin(), outcome.notes.end());
        // Any palette problem keeps every .png of the folder out of the package.
        if (!outcome.problems.empty()) continue;
        for (std::size_t i = 0; i < pictures.size(); ++i)
            if (!pictures[i].was_pcx) add(*pictures[i].file, pictures[i].entry, picture_pcx_bytes(outcome.pictures[i]));
    }
    // When problems is not empty, out may still hold the entries added before or despite them.
    return problems;
}
