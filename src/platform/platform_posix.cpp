// platform_posix.cpp -- the operating-system layer on Linux: GTK dialogs (or the terminal when
// there is no display), the monotonic clock and dlopen.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <gtk/gtk.h>

namespace {

// GTK is started once, on the first box; false when there is no display to show it on.
bool gtk_ready()
{
    static int state = -1;
    if (state < 0) {
        // GTK would otherwise switch the process locale, which changes how the window title is
        // handed to X.
        gtk_disable_setlocale();
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const bool has_display = (display && *display) || (wayland && *wayland);
        state = has_display && gtk_init_check(nullptr, nullptr) ? 1 : 0;
    }
    return state == 1;
}

// Lets GTK finish closing the box before the caller opens its own window.
void drain_gtk_events()
{
    while (gtk_events_pending())
        gtk_main_iteration();
}

// The text without a trailing line break, for the terminal and the dialog alike.
std::string trimmed(const char* text)
{
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

int gtk_box(const char* text, const char* title, bool question)
{
    GtkWidget* dialog = gtk_message_dialog_new(
        nullptr, GTK_DIALOG_MODAL, question ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_WARNING,
        GTK_BUTTONS_NONE, "%s", trimmed(text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title ? title : "");
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    if (question) {
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Yes", GTK_RESPONSE_YES, "_No",
                               GTK_RESPONSE_NO, nullptr);
        // Return answers Yes, as viewers of the show expect.
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
        GtkWidget* yes = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
        if (yes)
            gtk_widget_grab_focus(yes);
    } else {
        gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    }
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    drain_gtk_events();
    if (!question)
        return platform_answer_ok;
    return response == GTK_RESPONSE_YES ? platform_answer_yes : platform_answer_no;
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
    if (gtk_ready())
        return gtk_box(text, title, true);
    return terminal_question(text);
}

int platform_warning(const char* text, const char* title)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", title ? title : "", trimmed(text).c_str());
    if (gtk_ready())
        gtk_box(text, title, false);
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

void* platform_foreground_window()
{
    return nullptr;
}
