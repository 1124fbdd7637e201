// demo.h -- the show's entry: start-up, the main loop and shutdown.
#pragma once

// The program's entry. Takes no options; returns 0 on every path.
int demo_main(int argc, char** argv);
