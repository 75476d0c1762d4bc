#include "platform/KPlatformTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(ProcessAge, GrowsWithTheWallClockFromAPositiveStart)
{
    double first = KPlatform::ProcessAgeSeconds();
    ASSERT_GE(first, 0.0);
    EXPECT_LT(first, 24.0 * 3600.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The kernel counts in 10 ms ticks; 50 ms always shows.
    EXPECT_GT(KPlatform::ProcessAgeSeconds(), first);
}
