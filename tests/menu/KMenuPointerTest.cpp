// The pointer: virtual backbuffer pixels become menu space through the
// interface mapping (here with the screen turned a quarter, Tate 1), the first
// selectable item under it is selected, and a click means what the item's
// kind says.
#include "core/window/KDisplaySizes.h"
#include "tests/menu/KMenuTestSupport.h"

namespace {

class KMenuPointerTest : public KMenuTest {
protected:
    void SetUp() override
    {
        KMenuTest::SetUp();
        // A 1280 x 720 output turned a quarter: a 720 x 1280 backbuffer, the
        // interface letterboxed into its middle 540 rows.
        KDisplaySettings settings;
        settings.WidthFullscreen = 1280;
        settings.HeightFullscreen = 720;
        settings.Fullscreen = true;
        settings.Tate = 1;
        Sizes = KComputeDisplaySizes(settings);
        App.Interface = Sizes.Interface;
        Page = Menu("P");
        Button(*Page, 512, 300, "Button");                                    // 60 x 20
        Button(*Page, 512, 468, "Spinner")->Kind = KMenuHorizontalSpinner;    // 70 x 20
        Button(*Page, 200, 600, "Up or down")->Kind = KMenuVerticalSpinner;   // 100 x 20
        Page->AddItem(new KMenuLabel(KMenuButton, "Label", 800, 300, Font.get()));
        Mgr().Push(Page);
        Settle();
        Log.clear();
    }
    // Menu space to virtual pixels, the inverse of the interface mapping.
    void ToVirtual(float menuX, float menuY, float& x, float& y) const
    {
        x = menuX / Sizes.Interface.PixelsToUiX - Sizes.Interface.OriginX;
        y = menuY / Sizes.Interface.PixelsToUiY - Sizes.Interface.OriginY;
    }
    // A click or a move at a point of menu space.
    int32_t At(float menuX, float menuY, bool clicked)
    {
        float x, y;
        ToVirtual(menuX, menuY, x, y);
        Log.clear();
        Mgr().PointerInput(x, y, clicked);
        return Log.empty() ? 0 : Log.back().Code;
    }

    KDisplaySizes Sizes;
    KRecordingMenu* Page = nullptr;
};

TEST_F(KMenuPointerTest, TheMappingOfATurnedScreenIsTheOneUsed)
{
    ASSERT_EQ(720, Sizes.VirtualWidth);
    ASSERT_EQ(1280, Sizes.VirtualHeight);
    // The window's centre is the backbuffer's centre, the menu's centre.
    float x, y;
    KClientToVirtualPixels(640, 360, Sizes, 1.0f, 1, x, y);
    KMenuMgr::ToMenuSpace(x, y);
    EXPECT_NEAR(512.0f, x, 1e-3f);
    EXPECT_NEAR(384.0f, y, 1e-3f);
    // The top of the interface sits 370 virtual rows down.
    x = 0;
    y = 370;
    KMenuMgr::ToMenuSpace(x, y);
    EXPECT_NEAR(0.0f, y, 1e-3f);
}

TEST_F(KMenuPointerTest, AClickMeansWhatTheItemIs)
{
    struct Case {
        const char* Name;
        float X, Y;
        bool Clicked;
        int32_t Event;
        int Selected;
    };
    const Case cases[] = {
        {"hover selects", 512, 468, false, KMenuEventPointer, 1},
        {"button click accepts", 500, 300, true, KMenuEventAccept, 0},
        {"spinner left half", 490, 468, true, KMenuEventLeft, 1},
        {"spinner right half", 540, 468, true, KMenuEventRight, 1},
        {"vertical spinner upper half", 200, 595, true, KMenuEventUp, 2},
        {"vertical spinner lower half", 200, 605, true, KMenuEventDown, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Event, At(c.X, c.Y, c.Clicked)) << c.Name;
        EXPECT_EQ(c.Selected, Page->Selected) << c.Name;
    }
}

TEST_F(KMenuPointerTest, AClickOutsideEveryItemOrOnALabelChangesNothing)
{
    Page->Selected = 1;
    const int sounds = Mgr().GetSoundCount();
    EXPECT_EQ(KMenuEventPointer, At(100, 100, true));
    EXPECT_EQ(KMenuEventPointer, At(800, 300, true)) << "labels cannot be selected";
    EXPECT_EQ(KMenuEventPointer, At(512, 311, true)) << "just below the button";
    EXPECT_EQ(1, Page->Selected);
    EXPECT_EQ(sounds, Mgr().GetSoundCount());
}

TEST_F(KMenuPointerTest, APointerThatDoesNotMoveSendsNothing)
{
    At(512, 468, false);
    EXPECT_EQ(0, At(512, 468, false));
    EXPECT_EQ(KMenuEventAccept, At(512, 300, true)) << "a click is always sent";
    EXPECT_EQ(KMenuEventAccept, At(512, 300, true));
}

} // namespace
