// watch.cpp -- one file watched through inotify on its folder.
#include "watch.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

int file_watch_start(FileWatch* watch, const std::string& path, std::string* error)
{
    // Stopping first lets a running watch be started again on another path without leaking its
    // earlier inotify descriptor.
    file_watch_stop(watch);
    const std::size_t slash = path.rfind('/');
    // "show.run" gives the folder ".", "/kvl.dat" gives "/", and "data/show.run" gives "data".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    watch->name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Non-blocking, so that a read on an empty queue fails at once and ends the loop in
    // file_watch_changed.
    watch->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch->fd < 0) {
        *error = "Can't watch \"" + path + "\": " + std::strerror(errno);
        return 0;
    }
    // The folder, not the file: a rename over the file replaces the very inode a watch on the
    // file would follow.
    constexpr std::uint32_t events = IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
    if (inotify_add_watch(watch->fd, folder.c_str(), events) < 0) {
        *error = "Can't watch \"" + folder + "\": " + std::strerror(errno);
        // Closes the descriptor just made, so a failed start leaves fd at -1 and
        // file_watch_changed returns 0.
        file_watch_stop(watch);
        return 0;
    }
    return 1;
}

int file_watch_changed(FileWatch* watch)
{
    if (watch->fd < 0)
        return 0;
    int changed = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(watch->fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events for other files in the folder are read and dropped; only an event that
            // carries this file's name counts.
            if (e->len > 0 && watch->name == e->name)
                changed = 1;
            // Each record is the fixed header followed by len bytes of nul-padded name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    return changed;
}

void file_watch_stop(FileWatch* watch)
{
    if (watch->fd >= 0)
        close(watch->fd);
    watch->fd = -1;
}
