// main.cpp -- the process entry. The show itself takes no options and demo_main never looks at
// its arguments; only a lone --help or --version is answered here, before the show starts.
#include <cstdio>
#include <cstring>

#include "driver/demo.h"
#include "version.h"

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("kovalin %s\n", kovalin_version);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs("usage: kovalin\n"
                   "Plays the show of kvl.dat and kvl.mp3 in the working folder, full screen or in a\n"
                   "window as its first question is answered; Esc quits. The installed launcher\n"
                   "plays the installed show from any folder. \"man kovalin\" tells more.\n",
                   stdout);
        return 0;
    }
    return demo_main(argc, argv);
}
