// show_folder.cpp -- package entries to a show folder's files and back.
#include "show_folder.h"

#include <set>

#include "ani_file.h"
#include "ani_text.h"
#include "picture_convert.h"
#include "png_read.h"
#include "running_order_text.h"

namespace {

constexpr const char* ani_ext = ".ani";
constexpr const char* text_ext = ".json";
constexpr const char* pcx_ext = ".pcx";
constexpr const char* png_ext = ".png";

bool ends_with(const std::string& s, const char* suffix) { return s.ends_with(suffix); }

std::string with_ext(const std::string& name, const char* from, const char* to)
{
    return name.substr(0, name.size() - std::string(from).size()) + to;
}

std::string folder_of(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? "" : name.substr(0, slash);
}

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
    const PackFile* file;
    std::string     entry;
    PngPicture      picture;
    bool            was_pcx;
};

}  // namespace

std::string show_folder_file_name(const std::string& entry_name)
{
    if (entry_name == running_order_entry) return running_order_text_file;
    if (ends_with(entry_name, ani_ext)) return with_ext(entry_name, ani_ext, text_ext);
    if (ends_with(entry_name, pcx_ext)) return with_ext(entry_name, pcx_ext, png_ext);
    return entry_name;
}

int show_folder_from_package(const std::vector<PackFile>& entries, std::vector<PackFile>* files, std::string* error)
{
    files->clear();
    std::set<std::string> names;
    for (const PackFile& e : entries) {
        PackFile f{show_folder_file_name(e.name), {}};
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
        if (!names.insert(f.name).second) {
            *error = "entry \"" + e.name + "\": another entry also becomes the file " + f.name;
            return 0;
        }
        files->push_back(std::move(f));
    }
    return 1;
}

std::vector<std::string> show_folder_to_package(const std::string& dir, const std::vector<PackFile>& files,
                                                ShowFolderBuild* out)
{
    *out = ShowFolderBuild{};
    std::vector<std::string> problems;
    std::map<std::string, std::vector<PictureFile>> folders;   // picture folder -> its pictures
    auto shown = [&](const PackFile& f) { return dir + "/" + f.name; };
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
        if (skipped_name(f.name)) {
            out->skipped.push_back(f.name);
        } else if (f.name == running_order_text_file) {
            RunningOrder order;
            std::vector<std::uint8_t> bytes;
            std::string error;
            const std::string text(f.data.begin(), f.data.end());
            if (!running_order_text_read(text, shown(f), &order, &error, &out->running_order_lines) ||
                !running_order_write(order, &bytes, &error))
                problems.push_back(error);
            else
                add(f, running_order_entry, std::move(bytes));
        } else if (ends_with(f.name, text_ext)) {
            AniFile ani;
            std::string error;
            const std::string text(f.data.begin(), f.data.end());
            if (!ani_text_read(text, shown(f), &ani, &error))
                problems.push_back(error);
            else
                add(f, with_ext(f.name, text_ext, ani_ext), ani_file_encode(ani));
        } else if (ends_with(f.name, png_ext) || ends_with(f.name, pcx_ext)) {
            PictureFile p{&f, "", {}, ends_with(f.name, pcx_ext)};
            std::string error;
            IndexedPicture pcx;
            if (p.was_pcx && picture_from_pcx(f.data.data(), f.data.size(), &pcx, &error)) {
                p.picture = picture_as_png(pcx);
            } else if (p.was_pcx || !png_read_bytes(f.data.data(), f.data.size(), &p.picture, &error)) {
                problems.push_back(shown(f) + ": " + error);
                continue;
            }
            p.entry = p.was_pcx ? f.name : with_ext(f.name, png_ext, pcx_ext);
            folders[folder_of(f.name)].push_back(std::move(p));
        } else {
            add(f, f.name, f.data);
        }
    }

    for (auto& [folder, pictures] : folders) {
        std::vector<const PngPicture*> inputs;
        std::vector<std::string> names;
        for (const PictureFile& p : pictures) {
            inputs.push_back(&p.picture);
            names.push_back(shown(*p.file));
        }
        std::vector<IndexedPicture> mapped;
        std::vector<bool> kept;
        const std::vector<std::string> palette_problems = pictures_onto_palette(inputs, names, {}, &mapped, &kept);
        problems.insert(problems.end(), palette_problems.begin(), palette_problems.end());
        if (!palette_problems.empty()) continue;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const PictureFile& p = pictures[i];
            add(*p.file, p.entry, p.was_pcx && kept[i] ? p.file->data : picture_pcx_bytes(mapped[i]));
        }
    }
    return problems;
}
