// check_ani.cpp -- "kvl-pack check": every .ani entry parses and its pictures decode.
#include "check_ani.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

#include "anim/animation.h"
#include "check.h"
#include "image/pcx.h"
#include "package/package.h"

namespace {

// Only s is lowered, so the suffix must be given in lower case; "WALK.ANI" matches ".ani".
bool has_suffix(const std::string& s, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

// Little-endian: bytes 0x34 then 0x12 give 0x1234; both bytes must lie inside b.
unsigned u16le(const std::vector<unsigned char>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

// The whole entry, read by its size from the directory; false when the file gives fewer bytes.
bool read_entry(const char* name, std::vector<unsigned char>* out)
{
    // A size of zero or below leaves an empty buffer, which counts as read whole and is then
    // reported as shorter than the header.
    const int size = package_entry_size(name);
    out->assign(size > 0 ? size : 0, 0);
    FILE* f = package_open_file(name);
    if (!f) return false;
    const bool whole = std::fread(out->data(), 1, out->size(), f) == out->size();
    std::fclose(f);
    return whole;
}

// Decodes a picture with standard output sent to /dev/null, so the decoder's diagnostic line
// does not mix with the tool's output. Returns the problem, empty when the picture is usable.
std::string picture_problem(const std::string& name)
{
    if (package_find(name.c_str()) < 0) return "missing";
    // Flushing before the swap keeps the tool's pending output on the real standard output; the
    // flush after the decode sends the decoder's buffered text to /dev/null before the descriptor
    // is restored.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    // If either descriptor cannot be had, the picture is still decoded, just with its output left
    // visible.
    if (saved >= 0 && null_fd >= 0) ::dup2(null_fd, STDOUT_FILENO);
    Palette palette{};
    Bitmap* b = load_pcx(name.c_str(), &palette);
    std::fflush(stdout);
    if (saved >= 0 && null_fd >= 0) ::dup2(saved, STDOUT_FILENO);
    if (saved >= 0) ::close(saved);
    if (null_fd >= 0) ::close(null_fd);
    if (!b) return "cannot be decoded";
    std::string problem;
    // A bitmap too large for its squares is still freed below before the problem is returned.
    if (animation_square_side(b->width, b->height) > bitmap_max_side)
        problem = std::to_string(b->width) + "x" + std::to_string(b->height) +
                  " is too large for its squares (larger side at most " +
                  std::to_string(bitmap_max_side * 2 / 3) + ")";
    bitmap_free(b);
    return problem;
}

// Frame count, or -1 when the header cannot be read.
int check_one(const std::string& name, std::map<std::string, std::string>& pictures,
              std::vector<std::string>& problems)
{
    const std::string who = "\"" + printable_name(name) + "\": ";
    std::vector<unsigned char> b;
    if (!read_entry(name.c_str(), &b)) {
        problems.push_back(who + "cannot be read whole");
        return -1;
    }
    const long long size = static_cast<long long>(b.size());
    if (size < ani_header_size) {
        problems.push_back(who + std::to_string(size) + " bytes, shorter than the " +
                           std::to_string(ani_header_size) + "-byte header");
        return -1;
    }
    // A zero inside the folder field guarantees the string built from the buffer's start ends
    // within that field.
    if (!std::memchr(b.data(), 0, ani_folder_size)) {
        problems.push_back(who + "folder field without its zero byte");
        return -1;
    }
    const std::string folder(reinterpret_cast<const char*>(b.data()));
    const long long frames = u16le(b, ani_folder_size);
    const long long objects = u16le(b, ani_folder_size + 2);
    // An entry with objects N holds N - 1 records after the header, and none when N is 0.
    const long long records = objects > 0 ? objects - 1 : 0;
    const long long record_size = ani_record_head_size + ani_bytes_per_frame * frames;
    const long long need = ani_file_size(frames, objects);
    // When the entry is too short, the frame count is still returned, but no object record is
    // checked.
    if (need > size) {
        problems.push_back(who + std::to_string(frames) + " frames and " + std::to_string(records) +
                           " objects need " + std::to_string(need) + " bytes but the entry has " +
                           std::to_string(size));
        return static_cast<int>(frames);
    }
    for (long long k = 0; k < records; ++k) {
        // Record k starts after the header and k whole records, each a head plus
        // ani_bytes_per_frame bytes for every frame.
        const std::size_t at = static_cast<std::size_t>(ani_header_size + k * record_size);
        // The extra zeroed byte terminates the name even when it fills its whole field.
        char object_name[ani_name_size + 1] = {};
        std::memcpy(object_name, b.data() + at, ani_name_size);
        const std::string picture = ani_picture_name(folder, object_name);
        auto it = pictures.find(picture);
        // A picture shared by several objects or entries is decoded only once; later lookups reuse
        // its stored problem.
        if (it == pictures.end()) it = pictures.emplace(picture, picture_problem(picture)).first;
        if (!it->second.empty())
            problems.push_back(who + "object " + std::to_string(k + 1) + ": picture \"" +
                               printable_name(picture) + "\" " + it->second);
    }
    return static_cast<int>(frames);
}

}  // namespace

std::vector<std::string> check_animations(const std::string& path)
{
    // A package that cannot be opened yields a single problem line and no entry is looked at.
    if (!package_open(path.c_str())) return {std::string("cannot be opened: ") + package_error()};
    std::vector<std::string> problems;
    std::map<std::string, std::string> pictures;   // picture name -> problem, each decoded once
    const PackageEntry* entries = package_entries();
    for (int i = 0; i < package_entry_count(); ++i) {
        const std::string name = entries[i].name;
        // The frame count that check_one returns is not used here; only the problems it appends
        // count.
        if (has_suffix(name, ".ani")) check_one(name, pictures, problems);
    }

    return problems;
}
