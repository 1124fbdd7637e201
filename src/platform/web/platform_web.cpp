// platform_web.cpp -- the operating-system layer in the browser: the page's question and message,
// the browser's monotonic clock, and libraries linked into the program.
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

#include <emscripten/emscripten.h>

#include "platform/web/linked_libraries.h"
#include "platform/web/page.h"

int platform_ask_yes_no(const char* text, const char* title)
{
    std::fflush(stdout);
    return page_ask_yes_no(text ? text : "", title ? title : "") ? platform_answer_yes
                                                                  : platform_answer_no;
}

int platform_warning(const char* text, const char* title)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    page_warning(text ? text : "", title ? title : "");
    return platform_answer_ok;
}

// performance.now(): milliseconds as a double, monotonic, a microsecond or coarser.
std::int64_t platform_counter()
{
    return static_cast<std::int64_t>(emscripten_get_now() * 1e6);
}

std::int64_t platform_counter_frequency()
{
    return 1000000000;
}

void* platform_library_open(const char* name)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < web_linked_library_count; ++i)
        if (std::strcmp(web_linked_libraries[i].file, name) == 0)
            return const_cast<LinkedLibrary*>(&web_linked_libraries[i]);
    return nullptr;
}

void* platform_library_symbol(void* library, const char* name)
{
    const auto* lib = static_cast<const LinkedLibrary*>(library);
    if (!lib || !name)
        return nullptr;
    for (int i = 0; i < lib->symbol_count; ++i)
        if (std::strcmp(lib->symbols[i].name, name) == 0)
            return lib->symbols[i].address;
    return nullptr;
}

void platform_library_close(void*) {}

void platform_lower_thread_priority()
{
    // The page runs one thread.
}

void* platform_foreground_window()
{
    return nullptr;
}

// The program is not a file here.
std::string platform_executable_dir()
{
    return {};
}
