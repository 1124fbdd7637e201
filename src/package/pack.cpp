// pack.cpp -- writes package files: name rules, sorting, temporary file then rename.
#include "package/pack.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "package/package.h"

namespace {

constexpr std::size_t max_name_length = sizeof(PackageEntry::name) - 1;

void put_i32le(std::vector<std::uint8_t>& out, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

std::string lower_case(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

// Names are paths inside the package; one that could point elsewhere when unpacked is refused.
std::string path_shape_problem(const std::string& name)
{
    if (name.find('\\') != std::string::npos) return "name has a backslash; use \"/\" between folders";
    if (name.front() == '/') return "name starts with \"/\"";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find('/', start);
        const std::string segment = name.substr(start, end == std::string::npos ? end : end - start);
        if (segment.empty()) return "name has an empty folder (\"//\" or a trailing \"/\")";
        if (segment == "." || segment == "..") return "name has a \".\" or \"..\" folder";
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

// Writes all bytes to fd; false on any error.
bool write_all(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Creates a fresh file beside path (same folder, so the final rename stays on one file system).
// The name carries the process id and a counter; O_EXCL keeps it from taking over any file.
int create_temporary(const std::string& path, std::string* temp_path)
{
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp_path = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(temp_path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Moves temp over path. Without overwrite the move itself refuses an existing path, so a file
// that appeared after the early check is not replaced either.
bool move_into_place(const std::string& temp, const std::string& path, bool overwrite)
{
    if (overwrite) return std::rename(temp.c_str(), path.c_str()) == 0;
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the no-replace move: a hard link fails on an existing path too.
    if (::link(temp.c_str(), path.c_str()) != 0) return false;
    ::unlink(temp.c_str());
    return true;
}

bool fail(std::string* error, const std::string& message)
{
    if (error) *error = message;
    return false;
}

}  // namespace

std::string pack_name_problem(const std::string& name)
{
    if (name.empty()) return "empty name";
    if (name.find('\0') != std::string::npos) return "name has a zero byte";
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 128) return "name has a byte of 128 or more (names are 7-bit ASCII)";
    if (name.size() > max_name_length)
        return "name longer than " + std::to_string(max_name_length) + " bytes";
    const std::string lower = lower_case(name);
    if (lower != name)
        return "name has upper-case letters, which the lookup can never find; use \"" + lower + "\"";
    return path_shape_problem(name);
}

bool pack_write(const std::string& path, std::vector<PackFile> files, bool overwrite,
                std::string* error)
{
    for (const PackFile& f : files) {
        const std::string problem = pack_name_problem(f.name);
        if (!problem.empty()) return fail(error, "\"" + f.name + "\": " + problem);
    }
    // std::string orders char as unsigned bytes, the order the lookup relies on.
    std::sort(files.begin(), files.end(),
              [](const PackFile& a, const PackFile& b) { return a.name < b.name; });
    for (std::size_t i = 1; i < files.size(); ++i)
        if (files[i].name == files[i - 1].name)
            return fail(error, "\"" + files[i].name + "\": name given twice");

    // Every offset and the file size are 32-bit signed in the format.
    const std::uint64_t directory_end = 4 + std::uint64_t(sizeof(PackageEntry)) * files.size();
    std::uint64_t total = directory_end;
    for (const PackFile& f : files) total += f.data.size();
    if (total > std::uint64_t(INT32_MAX)) return fail(error, "package would be larger than 2 GiB");

    struct stat st;
    if (!overwrite && ::lstat(path.c_str(), &st) == 0)
        return fail(error, "\"" + path + "\" already exists");

    std::vector<std::uint8_t> head;
    head.reserve(directory_end);
    put_i32le(head, static_cast<std::int32_t>(files.size()));
    auto offset = static_cast<std::int32_t>(directory_end);
    for (const PackFile& f : files) {
        put_i32le(head, offset);
        char name[sizeof(PackageEntry::name)] = {};
        std::memcpy(name, f.name.data(), f.name.size());
        head.insert(head.end(), name, name + sizeof name);
        offset += static_cast<std::int32_t>(f.data.size());
    }

    std::string temp;
    const int fd = create_temporary(path, &temp);
    if (fd < 0) return fail(error, "cannot create a file beside \"" + path + "\": " + std::strerror(errno));
    bool ok = write_all(fd, head.data(), head.size());
    for (std::size_t i = 0; ok && i < files.size(); ++i)
        ok = write_all(fd, files[i].data.data(), files[i].data.size());
    ok = ok && ::fsync(fd) == 0;
    int write_errno = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        write_errno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return fail(error, "cannot write \"" + temp + "\": " + std::strerror(write_errno));
    }
    if (!move_into_place(temp, path, overwrite)) {
        const int move_errno = errno;
        ::unlink(temp.c_str());
        if (move_errno == EEXIST) return fail(error, "\"" + path + "\" already exists");
        return fail(error, "cannot move the package to \"" + path + "\": " + std::strerror(move_errno));
    }
    return true;
}
