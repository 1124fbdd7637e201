// output_folder.cpp -- output files under a folder: the walk that never follows a link, and the
// files through output.h.
#include "output_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tool_message.h"

namespace {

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

// The folder that holds the file, reached one segment at a time from root. -1 with errno set
// when a segment is missing (and create is false), a file or a symbolic link.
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

}  // namespace

std::vector<std::string> output_name_segments(const std::string& name)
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

int output_folder_open(OutputFolder* folder, const std::string& path, std::string* error)
{
    folder->path = path;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    folder->fd = ec ? -1 : ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder->fd >= 0) return 1;
    *error = "Can't use " + tool_quote(path) + " as the target folder: " + (ec ? ec.message() : std::strerror(errno));
    return 0;
}

void output_folder_close(OutputFolder* folder)
{
    if (folder->fd >= 0) ::close(folder->fd);
    folder->fd = -1;
}

std::string output_folder_problem(const OutputFolder& folder, const std::string& name, bool overwrite)
{
    const std::vector<std::string> segments = output_name_segments(name);
    const int parent = open_parent(folder.fd, segments, false);
    const int walk_errno = errno;
    if (parent < 0) return walk_errno == ENOENT ? "" : walk_problem(walk_errno);
    std::string problem;
    struct stat st;
    if (::fstatat(parent, segments.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode))
            problem = "a folder stands where the file goes";
        else if (!overwrite)
            problem = "already exists under " + tool_quote(folder.path) + "; use --force to replace it";
    }
    ::close(parent);
    return problem;
}

int output_folder_file(const OutputFolder& folder, const std::string& name, bool overwrite, OutputFile* out,
                       std::string* error)
{
    const std::vector<std::string> segments = output_name_segments(name);
    const int parent = open_parent(folder.fd, segments, true);
    if (parent < 0) {
        *error = "Can't write " + tool_quote(folder.path + "/" + name) + ": " + walk_problem(errno);
        return 0;
    }
    if (!output_open_at(out, parent, segments.back(), folder.path + "/" + name, overwrite, error)) {
        ::close(parent);
        return 0;
    }
    out->owns_dir_fd = true;
    return 1;
}

int output_folder_write(const OutputFolder& folder, const std::string& name, const void* data, std::size_t size,
                        bool overwrite, std::string* error)
{
    OutputFile out;
    if (!output_folder_file(folder, name, overwrite, &out, error)) return 0;
    if (!output_write(&out, data, size, error)) return 0;
    return output_commit(&out, error);
}
