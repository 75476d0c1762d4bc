// Item layout by alignment, and drawing: colours by role, the fade colour
// multiplied in, the slide offset while a menu slides in; the markup of table
// texts, and texts too long for the menu space.
#include "render/text/KTextMarkup.h"
#include "tests/menu/KMenuTestSupport.h"

#include <algorithm>
#include <cstring>

namespace {

// Escapes are counted by walking them: their name bytes may hold a 127 too.
int CountEscapes(const std::string& text)
{
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (uint8_t(text[i]) == KGlyphEscape) {
            ++count;
            i += KGlyphEscapeSize - 1;
        }
    }
    return count;
}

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

TEST_F(KMenuTest, TableMarkupBecomesLineBreaksAndGlyphsInItemTexts)
{
    // The test font: 10 units a character, lines 20 high; an icon is a line
    // height wide.
    const struct {
        const char* Written;
        float Width, Height;
        int LineFeeds, Escapes;
    } cases[] = {
        {"One\\nThree", 50, 40, 1, 0},
        {"Fire: <img>xbox:a<img>, E", 110, 20, 0, 1},
        {"<img>xbox:lsy+<img>\\n<img>xbox:rt<img><img>xbox:lt<img>", 40, 40, 1, 3},
        {"Plain, no markup", 160, 20, 0, 0},
        {"Ends in a backslash\\", 200, 20, 0, 0},
    };
    for (const auto& c : cases) {
        KMenuElement item(KMenuButton, c.Written, 512, 384, Font.get());
        EXPECT_EQ(c.LineFeeds, std::count(item.Text.begin(), item.Text.end(), '\n')) << c.Written;
        EXPECT_EQ(c.Escapes, CountEscapes(item.Text)) << c.Written;
        EXPECT_EQ(std::string::npos, item.Text.find("<img>")) << c.Written;
        EXPECT_FLOAT_EQ(c.Width, item.Width) << c.Written;
        EXPECT_FLOAT_EQ(c.Height, item.Height) << c.Written;
        item.SetText(c.Written);
        EXPECT_FLOAT_EQ(c.Width, item.Width) << "the same through SetText: " << c.Written;
    }
}

TEST_F(KMenuTest, TextAfterAGlyphWhoseNameHoldsAZeroByteIsMeasuredAndDrawn)
{
    // A name id is any 32 bits: a zero byte inside an escape ends nothing.
    std::string text = "ab";
    text += char(KGlyphEscape);
    const uint32_t names[2] = {0x00110022u, 0x33004400u};
    text.append(reinterpret_cast<const char*>(names), sizeof(names));
    text += "cd";
    EXPECT_FLOAT_EQ(60.0f, Font->MeasureText(text, 1.0f, 1.0f).Width);
    KRecordingMenu* menu = Menu("Z");
    KMenuElement* item = Button(*menu, 512, 384);
    item->Text = text;
    item->Layout();
    EXPECT_FLOAT_EQ(60.0f, item->Width);
    Mgr().Push(menu);
    Settle();
    Font->PostUpdate(0.0f, 1);
    Mgr().Update(Time);
    ASSERT_EQ(2u, Font->GetQueuedCount());
    EXPECT_EQ(int32_t(text.size()), Font->GetQueuedItem(1).Length);
    EXPECT_EQ(0, memcmp(text.data(), Font->GetQueuedItem(1).Text, text.size()));
}

TEST_F(KMenuTest, AnItemTooWideForTheMenuSpaceIsDrawnSmallerInsideIt)
{
    // 100 characters: 1000 units at scale 1. The menu space is 1024 wide and
    // text keeps 16 units from its edges.
    const std::string longText(100, 'w');
    const struct {
        int32_t Alignment;
        float X, Scale;
        float DrawnWidth;
    } cases[] = {
        {0, 512, 1.0f, 992}, {0, 200, 1.0f, 368}, {1, 272, 1.0f, 736}, {1, 272, 0.5f, 500},
        {3, 900, 1.0f, 884}, {2, 512, 0.5f, 500}, {1, 1100, 1.0f, 1000},
    };
    for (const auto& c : cases) {
        KMenuElement item(KMenuButton, longText, c.X, 300, Font.get());
        item.SetAlignment(c.Alignment);
        item.SetScale(c.Scale);
        EXPECT_NEAR(c.DrawnWidth, item.Width, 0.01f) << c.Alignment << " at " << c.X;
        EXPECT_FLOAT_EQ(c.Scale, item.Scale) << "the asked scale is kept";
        EXPECT_NEAR(c.DrawnWidth / 1000.0f, item.DrawScale, 1e-5f) << c.Alignment << " at " << c.X;
        if (c.X < 1024.0f) {
            EXPECT_GE(item.Left, 15.0f) << c.Alignment << " at " << c.X;
            EXPECT_LE(item.Left + item.Width, 1008.5f) << c.Alignment << " at " << c.X;
        }
    }
    // The drawn text takes the smaller scale.
    KRecordingMenu* menu = Menu("W");
    menu->AddItem(new KMenuElement(KMenuButton, longText, 512, 300, Font.get()));
    Mgr().Push(menu);
    Settle();
    Font->PostUpdate(0.0f, 1);
    Mgr().Update(Time);
    ASSERT_EQ(2u, Font->GetQueuedCount());
    EXPECT_NEAR(0.992f, Font->GetQueuedItem(1).ScaleX, 1e-5f);
}

TEST_F(KMenuTest, ColoursMultiplyByteByByte)
{
    EXPECT_EQ(0x7F7F7F7Fu, KMenuMgr::MultiplyColor(0xFFFFFFFF, 0x80808080));
    EXPECT_EQ(0xFE000000u, KMenuMgr::MultiplyColor(0xFF000000, 0xFFFFFFFF));
    EXPECT_EQ(0u, KMenuMgr::MultiplyColor(0x12345678, 0));
}

} // namespace
