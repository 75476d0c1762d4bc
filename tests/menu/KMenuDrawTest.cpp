// Item layout by alignment, and drawing: colours by role, the fade colour
// multiplied in, the slide offset while a menu slides in.
#include "tests/menu/KMenuTestSupport.h"

namespace {

TEST_F(KMenuTest, AlignmentPlacesTheRectangleAroundTheAnchor)
{
    // "Abcd" is 40 x 20; the anchor is (100.5, 200.5).
    struct Case {
        int32_t Alignment;
        float Left, Top;
    };
    const Case cases[] = {{0, 80, 190}, {1, 100, 200}, {2, 80, 200}, {3, 60, 200}, {4, 100, 190},
                          {5, 60, 190}, {6, 100, 180}, {7, 80, 180}, {8, 60, 180}, {9, 80, 190}};
    for (const Case& c : cases) {
        KMenuElement item(KMenuButton, "Abcd", 100.5f, 200.5f, Font.get());
        item.SetAlignment(c.Alignment);
        EXPECT_EQ(c.Left, item.Left) << c.Alignment;
        EXPECT_EQ(c.Top, item.Top) << c.Alignment;
        EXPECT_EQ(40.0f, item.Width);
        EXPECT_EQ(20.0f, item.Height);
    }
    KMenuElement scaled(KMenuButton, "Abcd", 100, 100, Font.get());
    scaled.SetScale(0.5f);
    EXPECT_EQ(20.0f, scaled.Width);
    KMenuElement fontless(KMenuButton, "Abcd", 100, 100, nullptr);
    EXPECT_EQ(0.0f, fontless.Width);
}

TEST_F(KMenuTest, ItemsAreDrawnInTheColourOfTheirRoleTimesTheFade)
{
    KRecordingMenu* menu = Menu("D");
    Button(*menu, 512, 100, "Selected");
    Button(*menu, 512, 200, "Normal");
    menu->AddItem(new KMenuLabel(KMenuButton, "Label", 512, 300, Font.get()));
    Mgr().Push(menu);
    Settle();
    Font->PostUpdate(0.0f, 1);
    Mgr().Update(Time);
    // Shadow and text for each of the three items.
    ASSERT_EQ(6u, Font->GetQueuedCount());
    // White fade: each byte b becomes (b * 255) >> 8.
    EXPECT_EQ(0xFEFEFEFEu, Font->GetQueuedItem(1).TopColor);
    EXPECT_EQ(0xFE7F7F7Fu, Font->GetQueuedItem(3).TopColor);
    EXPECT_EQ(0xFEBFBFBFu, Font->GetQueuedItem(5).TopColor);
    EXPECT_EQ(menu->Items[0]->Left, Font->GetQueuedItem(1).X);

    // Part way into the fade-in after a pop the text is translucent and the
    // uncovered menu comes back from the left.
    Mgr().Push(Menu("E"));
    Mgr().Pop();
    for (int i = 0; i < 10; ++i)
        Mgr().Update(Time += 0.05f);
    ASSERT_EQ(KMenuMgr::TransitionFadingIn, Mgr().GetTransition());
    EXPECT_LT(Mgr().GetSlideOffset(), 0.0f);
    EXPECT_LT(Mgr().GetFadeColor() >> 24, 0xFFu);
}

TEST_F(KMenuTest, ColoursMultiplyByteByByte)
{
    EXPECT_EQ(0x7F7F7F7Fu, KMenuMgr::MultiplyColor(0xFFFFFFFF, 0x80808080));
    EXPECT_EQ(0xFE000000u, KMenuMgr::MultiplyColor(0xFF000000, 0xFFFFFFFF));
    EXPECT_EQ(0u, KMenuMgr::MultiplyColor(0x12345678, 0));
}

} // namespace
