// linked_libraries.h -- in the browser build, the libraries the desktop program loads at run time
// are linked into the program instead; platform_library_open finds them by file name in this
// table, which the program that links them defines.
#pragma once

struct LinkedSymbol {
    const char* name;
    void*       address;
};

struct LinkedLibrary {
    const char*         file;      // as the desktop program names it ("libkvlaudio.so")
    const LinkedSymbol* symbols;
    int                 symbol_count;
};

extern const LinkedLibrary web_linked_libraries[];
extern const int           web_linked_library_count;
