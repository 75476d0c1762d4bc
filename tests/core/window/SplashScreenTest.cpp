// The splash window: centred, the picture with the credits drawn over it,
// replaced by a second splash, and absent for a missing or broken picture.
#include "content/KStreamMgr.h"
#include "content/KStrings.h"
#include "core/KApplication.h"
#include "platform/KPlatformDisplay.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The fixture is 200 x 120 pixels of one colour.
constexpr uint32_t kFixtureColour = 0xFFC82878u;
constexpr int32_t kFixtureWidth = 200;
constexpr int32_t kFixtureHeight = 120;

class SplashScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KStreamMgr::Destroy();
        KStreamMgr::Instance().AddFolder((Content.Str() + "/").c_str());
        KStreamMgr::Instance().AddFolder(KILN_FIXTURES_DIR "/");
    }
    void TearDown() override
    {
        App.CloseSplash();
        KStreamMgr::Destroy();
        KStrings::Destroy();
    }

    // Counts the picture's pixels in a rectangle whose channels all lie
    // within 40 of colour's (text edges are smoothed).
    static int Count(const KSplashPicture& picture, int x0, int y0, int x1, int y1, uint32_t colour)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t pixel = picture.Pixels[size_t(y) * size_t(picture.Width) + size_t(x)];
                bool near = true;
                for (int shift = 0; shift < 24; shift += 8)
                    near = near && std::abs(int((pixel >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <= 40;
                count += near;
            }
        return count;
    }

    KTempFolder Content;
    KApplication App;
};

} // namespace

TEST_F(SplashScreenTest, ThePictureIsCentredOnTheScreen)
{
    App.ShowSplash("splash.bmp");
    ASSERT_NE(nullptr, App.GetSplash());
    int32_t screenX = 0, screenY = 0, screenWidth = 0, screenHeight = 0;
    ASSERT_TRUE(KPlatform::PrimaryScreenRect(screenX, screenY, screenWidth, screenHeight));
    int32_t x = 0, y = 0, width = 0, height = 0;
    App.GetSplash()->GetRect(x, y, width, height);
    EXPECT_EQ(kFixtureWidth, width);
    EXPECT_EQ(kFixtureHeight, height);
    EXPECT_EQ(screenX + (screenWidth - kFixtureWidth) / 2, x);
    EXPECT_EQ(screenY + (screenHeight - kFixtureHeight) / 2, y);
}

TEST_F(SplashScreenTest, TheCreditsAreDrawnOutlinedAtTheBottomRight)
{
    App.ShowSplash("splash.bmp");
    ASSERT_NE(nullptr, App.GetSplash());
    const KSplashPicture& shown = App.GetSplash()->GetShownPicture();
    ASSERT_EQ(kFixtureWidth, shown.Width);
    // Three lines of credits, right-aligned, 4 pixels above the bottom.
    const int bottomRightWhite = Count(shown, kFixtureWidth / 2, kFixtureHeight - 40, kFixtureWidth - 4,
                                       kFixtureHeight - 4, 0xFFFFFFFFu);
    const int bottomRightBlack = Count(shown, kFixtureWidth / 2, kFixtureHeight - 40, kFixtureWidth - 3,
                                       kFixtureHeight - 3, 0xFF000000u);
    EXPECT_GT(bottomRightWhite, 20);
    EXPECT_GT(bottomRightBlack, 20);
    // The margins and the top stay the picture's own.
    EXPECT_EQ(kFixtureWidth * 2, Count(shown, 0, kFixtureHeight - 2, kFixtureWidth, kFixtureHeight, kFixtureColour));
    EXPECT_EQ(kFixtureWidth * 40, Count(shown, 0, 0, kFixtureWidth, 40, kFixtureColour));
    // Without a translation nothing is written at the left.
    EXPECT_EQ(0, Count(shown, 0, 0, 20, kFixtureHeight, 0xFFFFFFFFu));
}

TEST_F(SplashScreenTest, ASecondSplashReplacesTheFirst)
{
    App.ShowSplash("splash.bmp");
    const KSplashWindow* first = App.GetSplash();
    ASSERT_NE(nullptr, first);
    App.ShowSplash("splash.bmp");
    ASSERT_NE(nullptr, App.GetSplash());
    App.CloseSplash();
    EXPECT_EQ(nullptr, App.GetSplash());
}

TEST_F(SplashScreenTest, AMissingOrBrokenPictureShowsNoSplash)
{
    App.ShowSplash("nosuch.bmp");
    EXPECT_EQ(nullptr, App.GetSplash());
    KWriteFileText(Content.GetPath() / "broken.bmp", "BM this is no bitmap");
    App.ShowSplash("broken.bmp");
    EXPECT_EQ(nullptr, App.GetSplash());
}
