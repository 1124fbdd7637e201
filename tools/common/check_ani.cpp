// check_ani.cpp -- "kvl-pack check": every .ani entry reads as the tools read one (ani_file.h) and
// its pictures decode and fit.
#include "check_ani.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

#include "anim/animation.h"
#include "ani_file.h"
#include "check.h"
#include "image/pcx.h"
#include "input_file.h"
#include "show_folder.h"
#include "package/package.h"

namespace {

constexpr const char* picture_missing = "missing";

bool has_suffix(const std::string& s, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

// The problem of a picture, empty when the loader can use it.
std::string picture_problem(const std::string& name)
{
    if (package_find(name.c_str()) < 0) return picture_missing;
    Palette palette{};
    Bitmap* b = load_pcx(name.c_str(), &palette);
    if (!b) return "cannot be decoded";
    std::string problem;
    if (!animation_picture_fits(b->width, b->height))
        problem = std::to_string(b->width) + "x" + std::to_string(b->height) +
                  " is too large for its squares (larger side at most " +
                  std::to_string(animation_max_picture_side) + ")";
    bitmap_free(b);
    return problem;
}

// The problems of one .ani entry and of its pictures (each decoded once for all entries).
void check_one(const std::string& name, std::map<std::string, std::string>& pictures,
               std::vector<std::string>& problems)
{
    const std::string who = "\"" + printable_name(name) + "\": ";
    std::vector<std::uint8_t> b;
    if (!read_package_entry(name, &b)) {
        problems.push_back(who + "cannot be read whole");
        return;
    }
    AniFile ani;
    if (const std::string why = ani_file_decode_header(b.data(), b.size(), &ani); !why.empty()) {
        problems.push_back(who + why);
        return;
    }
    if (const std::string why = ani_file_decode(b.data(), b.size(), &ani); !why.empty()) {
        problems.push_back(who + why);
        return;
    }
    const std::string folder(reinterpret_cast<const char*>(ani.folder));
    for (std::size_t k = 0; k < ani.objects.size(); ++k) {
        const std::uint8_t* stored = ani.objects[k].name;
        const std::string object_name(reinterpret_cast<const char*>(stored),
                                      std::find(stored, stored + ani_name_size, 0) - stored);
        const std::string picture = ani_picture_name(folder, object_name);
        auto it = pictures.find(picture);
        if (it == pictures.end()) it = pictures.emplace(picture, picture_problem(picture)).first;
        if (it->second.empty()) continue;
        // Objects are numbered from 0, as the animation's text numbers them (objects[4]); a
        // missing picture is named as the file a show folder gives it by, for the maker to add.
        std::string problem = who + "objects[" + std::to_string(k) + "]: picture \"" + printable_name(picture) +
                              "\" " + it->second;
        if (it->second == picture_missing)
            problem += "; add " + printable_name(show_folder_file_name(picture)) + " to the show folder";
        problems.push_back(problem);
    }
}

}  // namespace

std::vector<std::string> check_animations(const std::string& path)
{
    if (!package_open(path.c_str())) return {std::string("cannot be opened: ") + package_error()};
    std::vector<std::string> problems;
    std::map<std::string, std::string> pictures;   // picture name -> problem, each decoded once
    const PackageEntry* entries = package_entries();
    for (int i = 0; i < package_entry_count(); ++i) {
        const std::string name = entries[i].name;
        if (has_suffix(name, ".ani")) check_one(name, pictures, problems);
    }
    return problems;
}
