// output.cpp -- output files through a temporary file, fsync and rename; the signal clean-up.
#include "output.h"

#include <atomic>
#include <cassert>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "tool_message.h"

namespace {

// The pending files, for the signal handler: it may read only what is complete, so a slot's path
// is written before the slot is marked used, and the mark is taken away before the slot changes.
struct PendingSlot {
    volatile std::sig_atomic_t used = 0;
    int                        dir_fd = AT_FDCWD;
    char                       temporary[PATH_MAX] = {};
};
constexpr int max_pending = 16;
PendingSlot g_pending[max_pending];

int remember(int dir_fd, const std::string& temporary)
{
    if (temporary.size() >= sizeof g_pending[0].temporary) return -1;
    for (int i = 0; i < max_pending; ++i) {
        PendingSlot& s = g_pending[i];
        if (s.used) continue;
        s.dir_fd = dir_fd;
        std::memcpy(s.temporary, temporary.c_str(), temporary.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        s.used = 1;
        return i;
    }
    assert(!"more output files pending at once than the signal clean-up holds");
    return -1;
}

void forget(OutputFile* out)
{
    if (out->slot >= 0) {
        g_pending[out->slot].used = 0;
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    out->slot = -1;
    out->temporary.clear();
    if (out->owns_dir_fd) close(out->dir_fd);
    out->owns_dir_fd = false;
    out->dir_fd = AT_FDCWD;
}

void remove_pending_and_die(int signal_number)
{
    for (const PendingSlot& s : g_pending)
        if (s.used) unlinkat(s.dir_fd, s.temporary, 0);
    // The handler was reset to the default action on entry and the signal is not blocked in it.
    raise(signal_number);
}

int fail(OutputFile* out, int err, std::string* error)
{
    if (err == EEXIST) {
        output_discard(out);
        *error = tool_quote(out->path) + " already exists; use --force to replace it";
        return 0;
    }
    return output_abandon(out, std::strerror(err), error);
}

// Moves the temporary file over the destination. Without overwrite the move itself refuses an
// existing destination, so one that appeared after the early check is not replaced either.
bool move_into_place(const OutputFile& out)
{
    const char* temp = out.temporary.c_str();
    const char* name = out.name.c_str();
    if (out.overwrite) return renameat(out.dir_fd, temp, out.dir_fd, name) == 0;
    if (renameat2(out.dir_fd, temp, out.dir_fd, name, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the no-replace move: a hard link fails on an existing name too.
    if (linkat(out.dir_fd, temp, out.dir_fd, name, 0) != 0) return false;
    unlinkat(out.dir_fd, temp, 0);
    return true;
}

}  // namespace

int output_open_at(OutputFile* out, int dir_fd, const std::string& name, const std::string& shown,
                   bool overwrite, std::string* error)
{
    *out = OutputFile{};
    out->path = shown;
    out->dir_fd = dir_fd;
    out->name = name;
    out->overwrite = overwrite;
    struct stat st;
    if (!overwrite && fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return fail(out, EEXIST, error);

    // The process id and a counter keep runs and files apart; O_EXCL keeps the name from taking
    // over any file that is there already.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = name + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        const int fd = openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            out->fd = fd;
            out->temporary = temp;
            out->slot = remember(dir_fd, temp);
            return 1;
        }
        if (errno != EEXIST) break;
    }
    return fail(out, errno == EEXIST ? EAGAIN : errno, error);
}

int output_open(OutputFile* out, const std::string& path, bool overwrite, std::string* error)
{
    return output_open_at(out, AT_FDCWD, path, path, overwrite, error);
}

int output_write(OutputFile* out, const void* data, std::size_t size, std::string* error)
{
    if (!write_all(out->fd, data, size)) return fail(out, errno, error);
    return 1;
}

int output_commit(OutputFile* out, std::string* error)
{
    int err = fsync(out->fd) == 0 ? 0 : errno;
    if (close(out->fd) != 0 && err == 0) err = errno;
    out->fd = -1;
    if (err != 0) return fail(out, err, error);
    if (!move_into_place(*out)) return fail(out, errno, error);
    forget(out);
    return 1;
}

void output_discard(OutputFile* out)
{
    if (out->fd >= 0) close(out->fd);
    out->fd = -1;
    if (!out->temporary.empty()) unlinkat(out->dir_fd, out->temporary.c_str(), 0);
    forget(out);
}

int output_abandon(OutputFile* out, const std::string& why, std::string* error)
{
    output_discard(out);
    *error = "Can't write " + tool_quote(out->path) + ": " + why;
    return 0;
}

int output_write_file(const std::string& path, const void* data, std::size_t size, bool overwrite,
                      std::string* error)
{
    OutputFile out;
    return output_open(&out, path, overwrite, error) && output_write(&out, data, size, error) &&
           output_commit(&out, error);
}

int write_all(int fd, const void* data, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return 0;
        if (n == 0) {
            errno = EIO;
            return 0;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return 1;
}

void output_clean_up_on_signals()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = remove_pending_and_die;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}
