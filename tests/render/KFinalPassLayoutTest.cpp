/*
 * Checks the arithmetic that places the final picture on the output, as fractions of its width and
 * height, and the matrices that turn it, against numbers worked out by hand. A last test covers
 * the numbering of screenshot files in a temporary folder.
 */
#include "math/KMatrix.h"
#include "render/KFinalPassLayout.h"
#include "render/formats/KScreenshotFile.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct ViewportCase {
    const char* Name;
    float FixedAspect, VirtualAspect;
    int Tate, Width, Height;
    KViewportFractions Expected;
};

TEST(FinalPassLayout, TheViewportKeepsThePicturesAspect)
{
    // The picture is 1920 / 2.3913043 = 802.9 high, which leaves 277.1 for two bars of about
    // 138.5, or 0.128 of 1080 each. At 4:3 it is 1440 wide, 0.75 of 1920, with 0.125 on either
    // side.
    const float bar = (1080.0f - 1920.0f / 2.3913043f) * 0.5f / 1080.0f;
    const ViewportCase cases[] = {
        {"2.39 on 1920x1080: bars above and below", 2.3913043f, 2.39f, 0, 1920, 1080, {0.0f, bar, 1.0f, 1.0f - 2 * bar}},
        {"4:3 on 1920x1080: bars left and right", 4.0f / 3.0f, 1.0f, 0, 1920, 1080, {0.125f, 0.0f, 0.75f, 1.0f}},
        {"tate 1, no fixed aspect: the portrait picture fills", 0.0f, 1080.0f / 1920.0f, 1, 1920, 1080, {0.0f, 0.0f, 1.0f, 1.0f}},
        {"zero output is left whole", 2.0f, 2.0f, 0, 0, 0, {0.0f, 0.0f, 1.0f, 1.0f}},
    };
    for (const ViewportCase& c : cases) {
        KViewportFractions v = KComputeFinalViewport(c.FixedAspect, c.VirtualAspect, c.Tate, c.Width, c.Height);
        EXPECT_NEAR(c.Expected.X, v.X, 1e-5f) << c.Name;
        EXPECT_NEAR(c.Expected.Y, v.Y, 1e-5f) << c.Name;
        EXPECT_NEAR(c.Expected.Width, v.Width, 1e-5f) << c.Name;
        EXPECT_NEAR(c.Expected.Height, v.Height, 1e-5f) << c.Name;
    }
    EXPECT_NEAR(0.12828f, bar, 1e-5f);
}

TEST(FinalPassLayout, TateMatricesTurnThePictureByQuarterTurns)
{
    // The last case shows that a tate outside 0 to 3 leaves the point alone rather than wrapping
    // round, since 7 modulo 4 would give the turn of 3.
    struct TurnCase {
        int Tate;
        float X, Y; // where (1, 2) goes
    } cases[] = {{0, 1, 2}, {1, 2, -1}, {2, -1, -2}, {3, -2, 1}, {7, 1, 2}};
    for (const TurnCase& c : cases) {
        KMatrix m = KTateMatrix(c.Tate);
        float x = 1.0f * m.m[0][0] + 2.0f * m.m[1][0];
        float y = 1.0f * m.m[0][1] + 2.0f * m.m[1][1];
        EXPECT_FLOAT_EQ(c.X, x) << c.Tate;
        EXPECT_FLOAT_EQ(c.Y, y) << c.Tate;
    }
}

TEST(ScreenshotFiles, TheFirstGapIsFilledAndNothingIsOverwritten)
{
    KTempFolder folder;
    std::string base = folder.Str() + "/";
    KWriteFileText(base + "screen_0001.bmp", "old");
    EXPECT_EQ(base + "screen_0000.bmp", KWriteNumberedFile(base, "screen_", "new", 3));
    EXPECT_EQ(base + "screen_0002.bmp", KWriteNumberedFile(base, "screen_", "next", 4));
    EXPECT_EQ("old", KReadFileText(base + "screen_0001.bmp"));
    EXPECT_EQ("new", KReadFileText(base + "screen_0000.bmp"));
    // Four digits are a minimum width: 10000 is written in full.
    EXPECT_EQ(base + "screen_10000.bmp", KNumberedFileName(base, "screen_", 10000));
    EXPECT_EQ("", KWriteNumberedFile(base + "missing/", "screen_", "x", 1));
}

} // namespace
