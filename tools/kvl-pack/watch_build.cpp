// watch_build.cpp -- a show folder and its subfolders watched through inotify, with a signalfd for
// the signals that end the watch.
#include "watch_build.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;

struct Watch {
    int                        fd = -1;
    std::map<int, std::string> folders;   // watch descriptor -> folder relative to dir ("" for dir)
};

constexpr std::uint32_t watch_events =
    IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;

bool ignored(const std::string& name)
{
    return name.empty() || name.front() == '.' || name.back() == '~';
}

// Watches dir/relative and, below it, every folder not hidden. 1, or 0 with errno set.
int add_folder(Watch* w, const std::string& dir, const std::string& relative)
{
    const fs::path path = relative.empty() ? fs::path(dir) : fs::path(dir) / relative;
    const int wd = inotify_add_watch(w->fd, path.c_str(), watch_events);
    if (wd < 0) return 0;
    w->folders[wd] = relative;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(path, ec)) {
        const std::string name = e.path().filename().string();
        if (ignored(name) || !e.is_directory(ec) || e.is_symlink(ec)) continue;
        if (!add_folder(w, dir, relative.empty() ? name : relative + "/" + name)) return 0;
    }
    return 1;
}

}  // namespace

int watch_show_folder(const std::string& dir, const std::string& out,
                      const std::function<void(const std::vector<std::string>& changed)>& rebuild,
                      std::string* error)
{
    Watch w;
    w.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (w.fd < 0 || !add_folder(&w, dir, "")) {
        *error = "Can't watch \"" + dir + "\": " + std::strerror(errno);
        if (w.fd >= 0) close(w.fd);
        return 1;
    }
    // The signals wait in the signalfd: one that comes during a rebuild ends the watch after it.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    const int signals = signalfd(-1, &ending, SFD_CLOEXEC);

    std::error_code ec;
    const fs::path out_path = fs::absolute(out, ec);
    // The changed files, each with whether it was made in this round: one that is gone again by
    // the rebuild (an editor's or a tool's temporary file renamed away) is no change.
    std::map<std::string, bool> changed;
    bool ended = false;
    while (!ended) {
        pollfd fds[2] = {{w.fd, POLLIN, 0}, {signals, POLLIN, 0}};
        // Wait for as long as it takes for a first change, then until none comes for a while.
        const int ready = poll(fds, 2, changed.empty() ? -1 : watch_settle_ms);
        if (ready < 0 && errno != EINTR) break;
        if (fds[1].revents & POLLIN) {
            // Taken, so that it does not end the process when it is let through again.
            signalfd_siginfo info;
            ended = read(signals, &info, sizeof info) == sizeof info;
            break;
        }
        if (ready == 0 && !changed.empty()) {
            std::vector<std::string> names;
            for (const auto& [name, made] : changed) names.push_back(name);
            rebuild(names);
            changed.clear();
            continue;
        }
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = read(w.fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                const auto folder = w.folders.find(e->wd);
                if (e->len == 0 || folder == w.folders.end() || ignored(e->name)) continue;
                const std::string relative = folder->second.empty() ? e->name : folder->second + "/" + e->name;
                const fs::path path = fs::path(dir) / relative;
                if (fs::absolute(path, ec) == out_path) continue;
                if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO))) add_folder(&w, dir, relative);
                if (e->mask & (IN_CREATE | IN_MOVED_TO))
                    changed.emplace(relative, true);
                else if ((e->mask & (IN_DELETE | IN_MOVED_FROM)) && changed.count(relative) && changed[relative])
                    changed.erase(relative);
                else
                    changed.emplace(relative, false);
            }
        }
    }
    if (signals >= 0) close(signals);
    close(w.fd);
    sigprocmask(SIG_UNBLOCK, &ending, nullptr);
    return 0;
}
