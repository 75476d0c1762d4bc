/*
 * Checks a sort that takes its pivots from the platform's shared random generator: first the order
 * it gives against std::sort, then, reseeding each time, that a sort of several items advances the
 * generator.
 */
#include "platform/KPlatformRandom.h"
#include "render/KDrawSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(DrawSort, SortsEveryShapeOfInput)
{
    KPlatform::Srand(7);
    std::vector<std::vector<int>> inputs = {{}, {1}, {2, 1}, {3, 3, 3, 3}, {5, 4, 3, 2, 1, 0}, {1, 2, 3, 4, 5}};
    std::vector<int> big;
    // 613 is prime and does not divide 7919, so the values run through all of 0 to 612 and repeat
    // eight or nine times.
    for (int i = 0; i < 5000; ++i)
        big.push_back((i * 7919) % 613);
    inputs.push_back(big);
    for (std::vector<int> values : inputs) {
        std::vector<int> expected = values;
        std::sort(expected.begin(), expected.end());
        KDrawSort(values.data(), int(values.size()), [](int a, int b) { return a < b; });
        EXPECT_EQ(expected, values);
    }
}

TEST(DrawSort, PivotsAdvanceTheSharedGenerator)
{
    KPlatform::Srand(0);
    int untouched = KPlatform::Rand();
    KPlatform::Srand(0);
    std::vector<int> values = {3, 1, 2};
    KDrawSort(values.data(), 3, [](int a, int b) { return a < b; });
    EXPECT_NE(untouched, KPlatform::Rand());
    KPlatform::Srand(0);
    std::vector<int> single = {1};
    KDrawSort(single.data(), 1, [](int a, int b) { return a < b; });
    EXPECT_EQ(untouched, KPlatform::Rand()); // one item: nothing to sort, no draw
}

} // namespace
