// test_clock.cpp -- the show clock starts near 0 and never goes back.
#include <gtest/gtest.h>

#include "show/clock.h"

TEST(Clock, FirstReadingIsSmallAndReadingsNeverDecrease)
{
    clock_start();
    const double first = clock_seconds();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 0.5);
    double previous = first;
    for (int i = 0; i < 200000; ++i) {
        const double now = clock_seconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
}
