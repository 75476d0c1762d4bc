// The bug report window's controls sit where the design's layout puts them.
#include "platform/KBugReportWindow.h"

#include <gtest/gtest.h>

namespace {

bool Same(const KBugReportRect& a, const KBugReportRect& b)
{
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}

TEST(BugReportLayoutTest, TheDesignsClientAreaGivesFieldsOf118Pixels)
{
    // Counted from the edges with a margin of 8: Cancel starts at 650 - 8 - 64 = 578 and both
    // buttons at 500 - 8 - 23 = 469. Each field ends 4 above the next label, as in 67 + 118 + 4 =
    // 189.
    const KBugReportLayout layout = ComputeBugReportLayout(650, 500);
    EXPECT_TRUE(Same({506, 469, 64, 23}, layout.Submit));
    EXPECT_TRUE(Same({578, 469, 64, 23}, layout.Cancel));
    EXPECT_TRUE(Same({8, 24, 634, 23}, layout.Description));
    EXPECT_TRUE(Same({8, 67, 634, 118}, layout.Observed));
    EXPECT_TRUE(Same({8, 189, 634, 16}, layout.Label3));
    EXPECT_TRUE(Same({8, 205, 634, 118}, layout.Steps));
    EXPECT_TRUE(Same({8, 327, 634, 16}, layout.Label4));
    EXPECT_TRUE(Same({8, 343, 634, 118}, layout.Expected));
}

TEST(BugReportLayoutTest, ASmallerWindowKeepsTheLayoutOf200By100)
{
    // Sizes below the minimum are raised to it, so even 0 by 0 gives no negative sizes: Submit
    // stays at 200 - 2 * (8 + 64) = 56.
    const KBugReportLayout floor = ComputeBugReportLayout(200, 100);
    for (const auto& size : {std::pair{10, 10}, std::pair{199, 99}, std::pair{0, 0}}) {
        const KBugReportLayout layout = ComputeBugReportLayout(size.first, size.second);
        EXPECT_TRUE(Same(floor.Submit, layout.Submit));
        EXPECT_TRUE(Same(floor.Expected, layout.Expected));
    }
    EXPECT_TRUE(Same({56, 69, 64, 23}, floor.Submit));
}

} // namespace
