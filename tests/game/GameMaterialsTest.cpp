// The values the game's materials compute: the fade's curve, the flash's
// square wave, and where the screen pictures land (the corners of their
// -1..1 quads carried through their "wvpMat", row vectors).
#include "game/PostProcessMaterials.h"
#include "game/ScreenMaterials.h"

#include <gtest/gtest.h>

namespace {

constexpr float kAspect = 2.3913043f;

struct Point {
    float X, Y;
};

// Takes the point as z = 0, w = 1, so the offset comes straight from the matrix's fourth row.
// Nothing is divided by w, so the result holds only for placements without perspective.
Point Place(const KMatrix& matrix, float x, float y)
{
    return {x * matrix.m[0][0] + y * matrix.m[1][0] + matrix.m[3][0],
            x * matrix.m[0][1] + y * matrix.m[1][1] + matrix.m[3][1]};
}

TEST(GameMaterials, TheFadeRunsFromBlackToClearOverFiveSecondsEasedAtBothEnds)
{
    struct Case {
        float SinceStart, Intensity;
    };
    // Half a second in, t = 0.5 / 5 = 0.1 and 6t^5 - 15t^4 + 10t^3 = 0.00856, which leaves
    // 0.99144. The times outside 0 to 5 s check that the curve is clamped.
    const Case cases[] = {{-1.0f, 1.0f}, {0.0f, 1.0f}, {0.5f, 0.99144f}, {2.5f, 0.5f}, {4.5f, 0.00856f},
                          {5.0f, 0.0f},  {60.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(c.Intensity, FaderMaterial::Intensity(100.0f + c.SinceStart, 100.0f), 1e-4f) << c.SinceStart;
}

TEST(GameMaterials, TheFlashInvertsOnTheUpHalfOfATenHertzWaveOnlyWhileOnAndRunning)
{
    struct Case {
        bool FlashOn, Paused;
        float GameTime, Inversion;
    };
    // A wave lasts 0.1 s, so 0.05 already belongs to the down half and 0.1 starts the next up
    // half. The last two cases use time 0, where the wave is up, so their zero comes from the
    // switch or the pause.
    const Case cases[] = {
        {true, false, 0.0f, 1.0f},   {true, false, 0.02f, 1.0f},  {true, false, 0.05f, 0.0f},
        {true, false, 0.07f, 0.0f},  {true, false, 0.1f, 1.0f},   {true, false, 40.03f, 0.0f},
        {false, false, 0.0f, 0.0f},  {true, true, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Inversion, FlumeFinalPassMaterial::Inversion(c.FlashOn, c.Paused, c.GameTime))
            << c.FlashOn << c.Paused << " " << c.GameTime;
}

TEST(GameMaterials, TheCameoSitsInTheBottomLeftCornerAndSlidesBelowTheScreen)
{
    Point low = Place(ToastyMaterial::Placement(kAspect, 0.0f), -1.0f, -1.0f);
    Point high = Place(ToastyMaterial::Placement(kAspect, 0.0f), 1.0f, 1.0f);
    EXPECT_NEAR(-1.0f, low.X, 1e-5f);
    EXPECT_NEAR(-1.0f, low.Y, 1e-5f);
    // Square on the screen: its width in pixels equals its height.
    EXPECT_NEAR((high.Y - low.Y) / 2.0f, (high.X - low.X) / 2.0f * kAspect, 1e-4f);
    // Two heights down, its top edge is the screen's bottom edge.
    EXPECT_NEAR(-1.0f, Place(ToastyMaterial::Placement(kAspect, -2.0f), 1.0f, 1.0f).Y, 1e-3f);
}

TEST(GameMaterials, TheMetaBannerSweepsInFromTheRightEveryOneAndAQuarterSeconds)
{
    struct Case {
        float TickTime, LeftEdge;
    };
    // The edge travels from 1 to -3 in 1.25 s. At 10.3125 s eight sweeps are over and a quarter of
    // the ninth has run, which puts it at 1 - 4 / 4 = 0.
    const Case cases[] = {{0.0f, 1.0f}, {0.625f, -1.0f}, {10.3125f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(c.LeftEdge, Place(MetaMaterial::Placement(kAspect, c.TickTime), -1.0f, 0.0f).X, 1e-3f)
            << c.TickTime;
    // In pixels this is an eighth of the screen's width above the middle.
    EXPECT_NEAR(kAspect / 4.0f, Place(MetaMaterial::Placement(kAspect, 0.0f), 0.0f, 1.0f).Y, 1e-6f);
}

TEST(GameMaterials, TheTitleIsCentredInTheUpperHalfAtFourToOneAndSlidesWithTheMenus)
{
    KMatrix title = TitleMaterial::Placement(kAspect, 0.0f);
    Point low = Place(title, -1.0f, -1.0f), high = Place(title, 1.0f, 1.0f);
    EXPECT_NEAR(0.0f, (low.X + high.X) / 2.0f, 1e-6f);
    EXPECT_NEAR(0.333f, (low.Y + high.Y) / 2.0f, 1e-6f);
    // 4:1 in pixels, like its picture.
    EXPECT_NEAR(4.0f, (high.X - low.X) * kAspect / (high.Y - low.Y), 1e-4f);
    // The slide is in menu units, 1024 of them to 1.0 here, so 512 moves the centre by 0.5.
    EXPECT_NEAR(0.5f, Place(TitleMaterial::Placement(kAspect, 512.0f), 0.0f, 0.0f).X, 1e-6f);
}

} // namespace
