// platform_posix.cpp -- the operating-system layer on Linux: dialogs (GTK through the dialog
// library where there is a display, the terminal otherwise), the monotonic clock and dlopen.
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/dialog/kvldialog.h"

namespace {

// The dialog library, loaded once, on the first box, and only where there is a display: a run
// without one never loads GTK. Null functions when there is no display, the library cannot be
// loaded or GTK cannot reach the display; boxes then go to the terminal.
struct Dialogs {
    bool             tried = false;
    KvlDialogBoxFn   box = nullptr;
};
Dialogs g_dialogs;

KvlDialogBoxFn dialog_box()
{
    Dialogs& d = g_dialogs;
    if (d.tried)
        return d.box;
    d.tried = true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(display && *display) && !(wayland && *wayland))
        return nullptr;
    void* library = platform_library_open(kvldialog_library_file);
    if (!library)
        return nullptr;
    auto start = reinterpret_cast<KvlDialogStartFn>(platform_library_symbol(library, "kvl_dialog_start"));
    auto box = reinterpret_cast<KvlDialogBoxFn>(platform_library_symbol(library, "kvl_dialog_box"));
    // Kept loaded once started: GTK cannot be unloaded.
    if (start && box && start())
        d.box = box;
    else
        platform_library_close(library);
    return d.box;
}

// The text without a trailing line break, for the terminal.
std::string trimmed(const char* text)
{
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

int terminal_question(const char* text)
{
    if (isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) {
        std::fprintf(stderr, "%s [y/N] ", trimmed(text).c_str());
        std::fflush(stderr);
        char line[64];
        if (!std::fgets(line, sizeof line, stdin))
            return platform_answer_no;
        return (line[0] == 'y' || line[0] == 'Y') ? platform_answer_yes : platform_answer_no;
    }
    std::fprintf(stderr, "%s -> No\n", trimmed(text).c_str());
    return platform_answer_no;
}

}  // namespace

int platform_ask_yes_no(const char* text, const char* title)
{
    std::fflush(stdout);
    if (KvlDialogBoxFn box = dialog_box())
        return box(text, title, 1) ? platform_answer_yes : platform_answer_no;
    return terminal_question(text);
}

int platform_warning(const char* text, const char* title)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", title ? title : "", trimmed(text).c_str());
    if (KvlDialogBoxFn box = dialog_box())
        box(text, title, 0);
    return platform_answer_ok;
}

std::int64_t platform_counter()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::int64_t platform_counter_frequency()
{
    return 1000000000;
}

std::string platform_executable_dir()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    path[n] = 0;
    char* slash = std::strrchr(path, '/');
    if (!slash)
        return {};
    slash[1] = 0;
    return path;
}

void* platform_library_open(const char* name)
{
    if (!name || !*name)
        return nullptr;
    if (!std::strchr(name, '/')) {
        const std::string beside = platform_executable_dir() + name;
        if (void* lib = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL))
            return lib;
    }
    return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

void* platform_library_symbol(void* library, const char* name)
{
    return library ? dlsym(library, name) : nullptr;
}

void platform_library_close(void* library)
{
    if (library)
        dlclose(library);
}

void platform_lower_thread_priority()
{
    // Linux keeps a nice value per thread: this one changes only the calling thread's.
    const id_t thread = id_t(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(now + 10, 19));
}

void* platform_foreground_window()
{
    return nullptr;
}
