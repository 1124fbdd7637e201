// demo.h -- the show as a program: the entry that opens the show, asks "Fullscreen?", plays the
// show to its end and closes it (the core it runs is show/show.h).
#pragma once

// The program's entry. Takes no options; returns 0 on every path.
int demo_main(int argc, char** argv);
