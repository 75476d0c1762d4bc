// The display-mode list: unique sizes, sorted, without the modes of no size.
#include "core/window/KDisplayModes.h"

#include <gtest/gtest.h>

namespace {

using Record = KPlatform::KDisplayModeRecord;

// SetDisplayModeSource is a free function, so the source it sets outlasts the test. The first
// test's lambda captures a local vector by reference, which makes the reset here needed before
// anything enumerates again.
class DisplayModeListTest : public ::testing::Test {
protected:
    void TearDown() override { SetDisplayModeSource(nullptr); }
};

} // namespace

TEST_F(DisplayModeListTest, SizesAreUniqueSortedAndNeverEmptyModes)
{
    // Ten records, five sizes: 1920x1080 comes three times and 1280x1024 twice, while 0x0 and
    // -1x480 must drop out.
    const std::vector<Record> records = {
        {1920, 1080, 32, 60}, {1280, 1024, 32, 60}, {1920, 1080, 32, 75}, {1920, 1080, 16, 60},
        {0, 0, 0, 0},         {1280, 720, 32, 60},  {1280, 1024, 32, 60}, {800, 600, 32, 60},
        {1366, 768, 32, 60},  {-1, 480, 32, 60},
    };
    SetDisplayModeSource([&] { return records; });
    KDisplayModeList list;
    EnumerateDisplayModes(list);
    // Ordered by width, then by height, so 1280x720 stands before 1280x1024.
    const std::vector<KDisplayModeSize> expected = {
        {800, 600}, {1280, 720}, {1280, 1024}, {1366, 768}, {1920, 1080},
    };
    EXPECT_EQ(list.GetSizes(), expected);
}

TEST_F(DisplayModeListTest, ModeIsFoundByItsSizeAndDepth)
{
    KDisplayModeList list;
    list.Build({{1920, 1080, 32, 60}, {1024, 768, 16, 60}});
    EXPECT_TRUE(list.HasMode(1920, 1080, 32));
    // The size is listed, but at 32 bits; depth is part of the match.
    EXPECT_FALSE(list.HasMode(1920, 1080, 16));
    EXPECT_TRUE(list.HasMode(1024, 768, 16));
    EXPECT_FALSE(list.HasMode(1280, 720, 32));
}

TEST_F(DisplayModeListTest, NoModesGiveAnEmptyList)
{
    SetDisplayModeSource([] { return std::vector<Record>{{0, 0, 0, 0}}; });
    KDisplayModeList list;
    // Filled first, so the empty result shows that enumerating replaces the old contents.
    list.Build({{640, 480, 32, 60}});
    EnumerateDisplayModes(list);
    EXPECT_TRUE(list.GetSizes().empty());
    EXPECT_FALSE(list.HasMode(0, 0, 0));
}

TEST(DisplayModes, SystemListHoldsNoEmptyMode)
{
    // The offscreen driver reports a single 0x0 mode; whatever the system
    // says, no listed size may be empty.
    KDisplayModeList list;
    // No source is set here, so the system's own modes are listed.
    EnumerateDisplayModes(list);
    for (const KDisplayModeSize& size : list.GetSizes()) {
        EXPECT_GT(size.Width, 0);
        EXPECT_GT(size.Height, 0);
    }
}
