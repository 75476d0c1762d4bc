/*
 * Pins down when KArray changes its capacity and how removal treats order, duplicates and bad
 * indexes. Capacity is checked as exactly as content, so a new growth policy fails here.
 */
#include "base/KArray.h"

#include <gtest/gtest.h>

namespace {

TEST(KArray, AppendingWhenFullDoublesFromOne)
{
    KArray<int*> array;
    // Capacity after each Add: the third finds 2 of 2 used and doubles to 4, the ninth goes from 8
    // to 16.
    int expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i) {
        array.Add(nullptr);
        EXPECT_EQ(expected[i], array.Capacity()) << "after " << i + 1;
    }
}

TEST(KArray, RemovingKeepsOrderAndHalvesAtAQuarter)
{
    KArray<int> array;
    for (int i = 0; i < 16; ++i)
        array.Add(i);
    ASSERT_EQ(16, array.Capacity());
    array.RemoveAt(0);
    EXPECT_EQ(1, array[0]);
    EXPECT_EQ(15, array[14]);
    while (array.Count() > 4)
        array.RemoveAt(array.Count() - 1);
    EXPECT_EQ(8, array.Capacity()); // 4 <= 16 / 4
    EXPECT_EQ(1, array[0]);
    EXPECT_EQ(4, array[3]);
}

TEST(KArray, NeverShrinksBelowTheMinimumOrWhenAskedToKeep)
{
    KArray<int> minimum(8);
    for (int i = 0; i < 32; ++i)
        minimum.Add(i);
    // Halving at a quarter goes from 32 to 16 to 8; without the minimum it would go on to 4 when
    // two elements remain.
    while (!minimum.IsEmpty())
        minimum.RemoveAt(0);
    EXPECT_EQ(8, minimum.Capacity());

    KArray<int> keep(0, true);
    for (int i = 0; i < 32; ++i)
        keep.Add(i);
    keep.Clear();
    EXPECT_EQ(32, keep.Capacity());
}

TEST(KArray, RemoveTakesTheFirstOccurrenceOnly)
{
    KArray<int> array;
    for (int value : {5, 7, 5})
        array.Add(value);
    EXPECT_TRUE(array.Remove(5));
    ASSERT_EQ(2, array.Count());
    EXPECT_EQ(7, array[0]);
    EXPECT_EQ(5, array[1]);
    EXPECT_FALSE(array.Remove(9));
    // Indexes outside the array are ignored: with two elements, both -1 and 2 leave the count
    // alone.
    array.RemoveAt(-1);
    array.RemoveAt(2);
    EXPECT_EQ(2, array.Count());
}

} // namespace
