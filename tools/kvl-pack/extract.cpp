// extract.cpp -- "kvl-pack extract": package entries to files, never outside the target folder.
#include "extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "check.h"
#include "output.h"
#include "package/pack.h"
#include "package/package.h"

namespace {

struct Target {
    std::string  name;
    std::int32_t offset;
    std::int32_t size;
};

std::vector<std::string> split_segments(const std::string& name)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find('/', start);
        out.push_back(name.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

// Opens the folder segment inside parent; O_NOFOLLOW makes a symbolic link fail instead of
// being entered. With create, a missing folder is made first. On failure errno is ELOOP for a
// symbolic link and ENOTDIR for any other non-folder (Linux reports both as ENOTDIR).
int open_folder(int parent, const std::string& segment, bool create)
{
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(parent, segment.c_str(), flags);
    if (fd < 0 && errno == ENOENT && create) {
        if (::mkdirat(parent, segment.c_str(), 0777) != 0 && errno != EEXIST) return -1;
        fd = ::openat(parent, segment.c_str(), flags);
    }
    if (fd < 0 && (errno == ENOTDIR || errno == ELOOP)) {
        struct stat st;
        const bool link = ::fstatat(parent, segment.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        errno = link ? ELOOP : ENOTDIR;
    }
    return fd;
}

// The folder that holds the entry's file, reached one segment at a time from root. -1 with
// errno set when a segment is missing (and create is false), a file or a symbolic link.
int open_parent(int root, const std::vector<std::string>& segments, bool create)
{
    int fd = ::dup(root);
    for (std::size_t i = 0; fd >= 0 && i + 1 < segments.size(); ++i) {
        const int next = open_folder(fd, segments[i], create);
        const int err = errno;
        ::close(fd);
        errno = err;
        fd = next;
    }
    return fd;
}

std::string walk_problem(int err)
{
    if (err == ELOOP) return "a folder on its path is a symbolic link, which is never followed";
    if (err == ENOTDIR) return "a folder on its path is a file";
    return std::strerror(err);
}

// Copies the entry's bytes into the file; without overwrite the final rename itself refuses a
// target that appeared meanwhile.
std::string write_entry(FILE* package, int parent, const std::string& file_name, const std::string& shown,
                        const Target& t, bool overwrite)
{
    OutputFile out;
    std::string error;
    if (!output_open_at(&out, parent, file_name, shown, overwrite, &error)) return error;
    if (std::fseek(package, t.offset, SEEK_SET) != 0) {
        output_abandon(&out, "cannot read the package", &error);
        return error;
    }
    char buf[65536];
    for (std::int32_t left = t.size; left > 0;) {
        const std::size_t want = std::min<std::size_t>(sizeof buf, std::size_t(left));
        if (std::fread(buf, 1, want, package) != want) {
            output_abandon(&out, "the package ends inside the entry", &error);
            return error;
        }
        if (!output_write(&out, buf, want, &error)) return error;
        left -= static_cast<std::int32_t>(want);
    }
    if (output_commit(&out, &error)) return {};
    if (!overwrite && error.ends_with("already exists")) error += "; use --force to replace it";
    return error;
}

}  // namespace

int extract_package(const std::string& package_path, const std::string& dir,
                    const std::vector<std::string>& names, bool overwrite)
{
    const std::string prefix = "kvl-pack: " + package_path + ": ";
    if (!package_open(package_path.c_str())) {
        std::fprintf(stderr, "%s%s\n", prefix.c_str(), package_error());
        return 1;
    }

    // Sizes come from positions, as the format defines them, so an unsorted directory still
    // extracts what its offsets say.
    const PackageEntry* entries = package_entries();
    const int count = package_entry_count();
    std::vector<int> positions;
    std::vector<std::string> problems;
    if (names.empty()) {
        for (int i = 0; i < count; ++i) positions.push_back(i);
    } else {
        std::set<int> seen;
        for (const std::string& n : names) {
            const int p = package_find(n.c_str());
            if (p < 0) {
                problems.push_back("no entry \"" + printable_name(n) + "\"");
            } else if (seen.insert(p).second) {
                positions.push_back(p);
            }
        }
    }

    std::vector<Target> targets;
    std::set<std::string> target_names;
    for (const int p : positions) {
        Target t{entries[p].name, entries[p].offset, package_entry_size_at(p)};
        const std::string who = "entry \"" + printable_name(t.name) + "\": ";
        const std::string unsafe = pack_path_problem(t.name);
        if (!unsafe.empty()) problems.push_back(who + unsafe + ", refused");
        if (t.size < 0) problems.push_back(who + "the next entry's offset lies before this one's");
        if (!target_names.insert(t.name).second) problems.push_back(who + "name appears twice");
        targets.push_back(t);
    }
    for (const Target& t : targets)
        for (std::size_t k = t.name.find('/'); k != std::string::npos; k = t.name.find('/', k + 1))
            if (target_names.count(t.name.substr(0, k)))
                problems.push_back("entry \"" + printable_name(t.name.substr(0, k)) +
                                   "\": also needed as a folder for \"" + printable_name(t.name) + "\"");

    auto report = [&](int root) {
        for (const std::string& p : problems) std::fprintf(stderr, "%s%s\n", prefix.c_str(), p.c_str());
        if (root >= 0) ::close(root);
        return 1;
    };
    if (!problems.empty()) return report(-1);

    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const int root = ec ? -1 : ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        std::fprintf(stderr, "kvl-pack: %s: cannot use as the target folder: %s\n", dir.c_str(),
                     ec ? ec.message().c_str() : std::strerror(errno));
        return 1;
    }

    // First pass: every target is looked at before any file is written.
    for (const Target& t : targets) {
        const std::vector<std::string> segments = split_segments(t.name);
        const int parent = open_parent(root, segments, false);
        const int walk_errno = errno;
        const std::string who = "entry \"" + printable_name(t.name) + "\": ";
        if (parent < 0) {
            if (walk_errno != ENOENT) problems.push_back(who + walk_problem(walk_errno));
            continue;
        }
        struct stat st;
        if (::fstatat(parent, segments.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(st.st_mode)) {
                problems.push_back(who + "a folder stands where the file goes");
            } else if (!overwrite) {
                problems.push_back(who + "already exists under " + dir + "; use --force to replace it");
            }
        }
        ::close(parent);
    }
    if (!problems.empty()) return report(root);

    FILE* package = std::fopen(package_path.c_str(), "rb");
    int status = package ? 0 : 1;
    if (!package) std::fprintf(stderr, "%s%s\n", prefix.c_str(), std::strerror(errno));
    for (std::size_t i = 0; status == 0 && i < targets.size(); ++i) {
        const Target& t = targets[i];
        const std::vector<std::string> segments = split_segments(t.name);
        const int parent = open_parent(root, segments, true);
        const int walk_errno = errno;
        const std::string problem = parent < 0 ? walk_problem(walk_errno)
                                               : write_entry(package, parent, segments.back(),
                                                             dir + "/" + printable_name(t.name), t, overwrite);
        if (parent >= 0) ::close(parent);
        if (!problem.empty()) {
            std::fprintf(stderr, "%sentry \"%s\": %s\n", prefix.c_str(), printable_name(t.name).c_str(),
                         problem.c_str());
            status = 1;
        }
    }
    if (package) std::fclose(package);
    ::close(root);
    return status;
}
