// demo.cpp -- start-up, the main loop and shutdown of the show.
#include "driver/demo.h"

int demo_main(int, char**)
{
    return 0;
}
