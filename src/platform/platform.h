// platform.h -- the few operating-system services the program needs: message boxes, a monotonic
// counter, shared libraries and the foreground window.
#pragma once
#include <cstdint>
#include <string>

// Buttons a box can report.
constexpr int platform_answer_ok  = 1;
constexpr int platform_answer_yes = 6;
constexpr int platform_answer_no  = 7;

// A modal Yes/No question with a question-mark icon. Yes is the default button. Returns
// platform_answer_yes or platform_answer_no; closing the box counts as No. Without a display it
// asks on the terminal when standard input and standard error are terminals, otherwise it prints
// the text to standard error and answers No at once: it never blocks a headless run.
int platform_ask_yes_no(const char* text, const char* title);

// A modal warning box with one OK button. Without a display the text goes to standard error.
// Returns platform_answer_ok.
int platform_warning(const char* text, const char* title);

// A counter that only grows, and its constant frequency in counts per second.
std::int64_t platform_counter();
std::int64_t platform_counter_frequency();

// Loads a shared library by file name. A bare name is looked for beside the executable first,
// then in the system's usual places. Null when it cannot be loaded.
void* platform_library_open(const char* name);
// Address of the named function, or null.
void* platform_library_symbol(void* library, const char* name);
void  platform_library_close(void* library);

// Lowers the calling thread's scheduling priority, for background work that should take the
// processor only when the program's other threads (and the machine's other programs) leave it
// free. Does nothing where threads have no priority of their own.
void platform_lower_thread_priority();

// The window that has the keyboard focus; there is none to name here, so null.
void* platform_foreground_window();

// The folder that holds the running executable, with a trailing '/'; empty if unknown.
std::string platform_executable_dir();
