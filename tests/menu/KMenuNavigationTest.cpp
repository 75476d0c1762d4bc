// Navigation with the menu controls: explicit neighbours, the nearest item by
// anchor, wrapping, items on the same line, and key repeat.
#include "tests/menu/KMenuTestSupport.h"

namespace {

// One row of the navigation table: Start is written straight into the menu's selection, and Sound
// says whether the move must raise the sound count by one.
struct NavigationCase {
    const char* Name;
    std::vector<std::pair<float, float>> Anchors; // buttons, in list order
    int Start;
    int32_t Direction;
    int Expected;
    bool Sound;
};

TEST_F(KMenuTest, NavigationFindsTheNearestItemOrWraps)
{
    // Distance is measured along the direction pressed. In the tie row both lower buttons are 100
    // down, and the earlier one wins although it is 212 to the side and the other only 188.
    // Wrapping goes to the far end, not the nearest: Left from 256 picks 768, not 512. Anchors 1
    // apart count as one line, so there is neither a step nor a wrap.
    const NavigationCase cases[] = {
        {"down to the next", {{512, 100}, {512, 200}, {512, 300}}, 0, KMenuEventDown, 1, true},
        {"up from the top wraps to the bottom", {{512, 100}, {512, 200}, {512, 300}}, 0, KMenuEventUp, 2, true},
        {"down from the bottom wraps to the top", {{512, 100}, {512, 200}, {512, 300}}, 2, KMenuEventDown, 0, true},
        {"nearest, not first in the list", {{512, 100}, {512, 400}, {512, 200}}, 0, KMenuEventDown, 2, true},
        {"anchors exactly 1 apart are on one line", {{512, 100}, {512, 101}}, 0, KMenuEventDown, 0, false},
        {"nothing beside a column", {{512, 100}, {512, 200}}, 0, KMenuEventRight, 0, false},
        {"right across a row", {{256, 100}, {768, 100}}, 0, KMenuEventRight, 1, true},
        {"left wraps to the far right", {{256, 100}, {512, 100}, {768, 100}}, 0, KMenuEventLeft, 2, true},
        {"ties keep the earlier item", {{512, 100}, {300, 200}, {700, 200}}, 0, KMenuEventDown, 1, true},
    };
    for (const NavigationCase& c : cases) {
        KRecordingMenu* menu = Menu("N");
        for (auto [x, y] : c.Anchors)
            Button(*menu, x, y);
        Mgr().Push(menu);
        Settle();
        // Set after the menu has settled, because opening a menu chooses its own first selection.
        menu->Selected = c.Start;
        // The count runs on through all rows, so each row compares with its own starting value.
        const int sounds = Mgr().GetSoundCount();
        Mgr().SendEvent(c.Direction);
        EXPECT_EQ(c.Expected, menu->Selected) << c.Name;
        EXPECT_EQ(c.Sound ? sounds + 1 : sounds, Mgr().GetSoundCount()) << c.Name;
        Mgr().CloseAllMenus(0);
        Settle();
    }
}

// The list is button 0, label 1, button 2, button 3. DownIndex sends Down from 0 to 3 past the
// nearer button 2. It works one way only: Up from 3 goes by distance to 2, and from there past the
// label at 150 to 0.
TEST_F(KMenuTest, ExplicitNeighboursWinAndLabelsAreSkipped)
{
    KRecordingMenu* menu = Menu("N");
    Button(*menu, 512, 100)->DownIndex = 3;
    menu->AddItem(new KMenuLabel(KMenuButton, "Label", 512, 150, Font.get()));
    Button(*menu, 512, 200);
    Button(*menu, 512, 300);
    Mgr().Push(menu);
    Settle();
    Mgr().SendEvent(KMenuEventDown);
    EXPECT_EQ(3, menu->Selected) << "explicit neighbour";
    Mgr().SendEvent(KMenuEventUp);
    EXPECT_EQ(2, menu->Selected) << "the label is not a target";
    Mgr().SendEvent(KMenuEventUp);
    EXPECT_EQ(0, menu->Selected);
}

TEST_F(KMenuTest, AnInvalidSelectionDoesNotNavigate)
{
    KRecordingMenu* menu = Menu("N");
    Button(*menu, 512, 100);
    Button(*menu, 512, 200);
    Mgr().Push(menu);
    Settle();
    // With two items the valid indexes are 0 and 1. The value must be left as it is, not clamped
    // or wrapped to a real item.
    menu->Selected = 2; // past the last item, as the bindings prompt sets it
    const int sounds = Mgr().GetSoundCount();
    Mgr().SendEvent(KMenuEventDown);
    EXPECT_EQ(2, menu->Selected);
    EXPECT_EQ(sounds, Mgr().GetSoundCount());
}

TEST_F(KMenuTest, AHeldDirectionRepeatsAfterAPause)
{
    KRecordingMenu* menu = Menu("N");
    // Eight buttons leave room for the four steps below without wrapping at the bottom.
    for (int i = 0; i < 8; ++i)
        Button(*menu, 512, 100.0f + 50.0f * float(i));
    Mgr().Push(menu);
    Settle();
    Mgr().NavigationInput(0.1f, 0, 0, false, false); // released: the next press acts at once
    Mgr().NavigationInput(0.1f, 0, 1, false, false);
    EXPECT_EQ(1, menu->Selected);
    // The wait starts after the press: its own 0.1 s frame does not count, or 0.1 + 0.35 would
    // already pass 0.4. The next 0.06 s brings the wait to 0.41 and causes the first repeat.
    Mgr().NavigationInput(0.35f, 0, 1, false, false); // within the first 0.4 s wait
    EXPECT_EQ(1, menu->Selected);
    Mgr().NavigationInput(0.06f, 0, 1, false, false);
    EXPECT_EQ(2, menu->Selected);
    Mgr().NavigationInput(0.09f, 0, 1, false, false);
    EXPECT_EQ(2, menu->Selected);
    Mgr().NavigationInput(0.02f, 0, 1, false, false);
    EXPECT_EQ(3, menu->Selected) << "later repeats every 0.1 s";
    // The release ends the repeat, so the next press acts in a frame of just 0.01 s.
    Mgr().NavigationInput(0.1f, 0, 0, false, false);
    Mgr().NavigationInput(0.01f, 0, 1, false, false);
    EXPECT_EQ(4, menu->Selected) << "a new press acts at once";
}

} // namespace
