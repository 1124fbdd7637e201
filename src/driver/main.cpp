// main.cpp -- the process entry; everything happens in demo_main.
#include "driver/demo.h"

int main(int argc, char** argv)
{
    return demo_main(argc, argv);
}
