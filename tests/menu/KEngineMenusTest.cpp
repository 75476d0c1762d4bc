// The engine's option menus: the leave-or-confirm pattern, the safe
// preselected answers, the values the menus write, and the lists they build
// from what the system reports.
#include "content/KStrings.h"
#include "input/KControlMgr.h"
#include "input/KInputMgr.h"
#include "menu/KAboutMenu.h"
#include "menu/KMessageMenu.h"
#include "menu/KAudioMenu.h"
#include "menu/KBindingsMenu.h"
#include "menu/KConfirmationMenu.h"
#include "menu/KControlGroupsMenu.h"
#include "menu/KMouseMenu.h"
#include "menu/KPauseMenu.h"
#include "menu/KTitleMenu.h"
#include "menu/KUpdateMenu.h"
#include "menu/KVideoMenu.h"
#include "render/text/KTextMarkup.h"
#include "tests/menu/KMenuTestSupport.h"

#include <cmath>

namespace {

// Stands in for the game: both calls only count, so a test can tell how often the menus asked for
// the title or a restart.
class TitleCountingApplication : public KMenuTestApplication {
public:
    void ReturnToTitle() override { ++TitleReturns; }
    void RestartGame() override { ++Restarts; }
    int TitleReturns = 0;
    int Restarts = 0;
};

// The tests push a menu, let it settle, set Selected or press keys, and then read the menu on top
// and the values left in Title.
class KEngineMenusTest : public KMenuTest {
protected:
    void SetUp() override
    {
        KMenuTest::SetUp();
        // Registered after the base set-up, so the menus write their settings into Title. It
        // borrows the font and the interface, which the base fixture still holds.
        KApplication::Register(&Title);
        Title.Font = Font.get();
        Title.Interface = App.Interface;
    }
    void TearDown() override
    {
        // The managers are singletons, so menus and bindings left in them would carry over into
        // the next test. They go before the base fixture takes down what it set up.
        KMenuMgr::Destroy();
        KInputMgr::Destroy();
        KControlMgr::Destroy();
        KMenuTest::TearDown();
    }
    // A key press as the menu controls report it: accept, cancel, or a direction.
    void Press(int32_t code)
    {
        // A frame with nothing held comes first, so that accept or cancel counts as a new press
        // even if the previous call ended with the same key down.
        Mgr().NavigationInput(0.016f, 0, 0, false, false);
        switch (code) {
        case KMenuEventAccept: Mgr().NavigationInput(0.016f, 0, 0, true, false); break;
        case KMenuEventCancel: Mgr().NavigationInput(0.016f, 0, 0, false, true); break;
        default: Mgr().SendEvent(code); break;
        }
        // Lets the pushes and pops the key caused take effect, so callers can look at the top menu
        // and the depth straight away.
        Settle();
    }
    // Null when the menu on top is of another type, which is how the tests check which menu is
    // open. Assert on the result before using it.
    template <typename T>
    T* Top()
    {
        return dynamic_cast<T*>(Mgr().GetTop());
    }

    TitleCountingApplication Title;
    KTempFolder UserRoot;
};

TEST_F(KEngineMenusTest, LeavingTheAudioMenuUntouchedAsksNothing)
{
    Mgr().Push(KAudioMenu::Create());
    Settle();
    // With no change to save, Cancel must close the menu directly instead of opening a
    // confirmation.
    Press(KMenuEventCancel);
    EXPECT_EQ(0, Mgr().GetDepth());
}

TEST_F(KEngineMenusTest, LeftAtZeroStillCountsAsAChangeAndTheSafeAnswerIsCancel)
{
    // At 0 the level cannot go lower, so comparing old and new levels would find no difference;
    // the key press itself has to mark the menu as changed.
    Title.MasterVolume = 0.0f;
    Mgr().Push(KAudioMenu::Create());
    Settle();
    auto* audio = Top<KAudioMenu>();
    ASSERT_NE(nullptr, audio);
    audio->Selected = 1;
    Press(KMenuEventLeft);
    EXPECT_EQ(0, audio->MasterLevel);
    Press(KMenuEventCancel);
    auto* confirm = Top<KConfirmationMenu>();
    ASSERT_NE(nullptr, confirm);
    EXPECT_EQ(KConfirmationMenu::CancelItem, confirm->Selected);
    Press(KMenuEventAccept); // Cancel: back to the audio menu
    // The same object has to be on top again, not a fresh audio menu that would have lost the
    // edits.
    EXPECT_EQ(audio, Mgr().GetTop());
}

TEST_F(KEngineMenusTest, YesWritesTheAudioLevelsAndClosesBothMenus)
{
    Title.MasterVolume = 0.7f;
    Title.SoundVolume = 0.7f;
    Title.MusicVolume = 0.3f;
    Mgr().Push(KAudioMenu::Create());
    Settle();
    auto* audio = Top<KAudioMenu>();
    ASSERT_NE(nullptr, audio);
    // Levels count steps of 5%: 0.7 is 14 of 20 and 0.3 is 6.
    EXPECT_EQ(14, audio->MasterLevel);
    EXPECT_EQ(6, audio->MusicLevel);
    // Item 1 is the master level: two steps down take it from 14 to 12, shown as 60%. Item 3 is
    // the music: one step up makes 7, so 0.35.
    audio->Selected = 1;
    Press(KMenuEventLeft);
    Press(KMenuEventLeft);
    audio->Selected = 3;
    Press(KMenuEventRight);
    EXPECT_NE(std::string::npos, audio->Items[1]->Text.find(": 60% >"));
    // Item 0 leaves the menu, and after a change it asks first.
    audio->Selected = 0;
    Press(KMenuEventAccept);
    ASSERT_NE(nullptr, Top<KConfirmationMenu>());
    Top<KConfirmationMenu>()->Selected = KConfirmationMenu::YesItem;
    Press(KMenuEventAccept);
    EXPECT_EQ(0, Mgr().GetDepth());
    EXPECT_FLOAT_EQ(0.6f, Title.MasterVolume);
    // The sound level was not touched, so Yes must write it back as it was.
    EXPECT_FLOAT_EQ(0.7f, Title.SoundVolume);
    EXPECT_FLOAT_EQ(0.35f, Title.MusicVolume);
}

TEST_F(KEngineMenusTest, TheExitConfirmationPreselectsNoAndYesExits)
{
    Mgr().Push(KTitleMenu::Create());
    Settle();
    // Opening the title menu calls ReturnToTitle once.
    EXPECT_EQ(1, Title.TitleReturns);
    auto* title = Top<KTitleMenu>();
    ASSERT_NE(nullptr, title);
    // Looked up by name, so the test does not depend on the item's place in the list; a negative
    // index would mean it is missing.
    title->Selected = title->FindItem(KName("Exit"));
    ASSERT_GE(title->Selected, 0);
    Press(KMenuEventAccept);
    auto* confirm = Top<KConfirmationMenu>();
    ASSERT_NE(nullptr, confirm);
    EXPECT_EQ(KConfirmationMenu::NoItem, confirm->Selected);
    Press(KMenuEventCancel); // without a Cancel item: the same as No
    EXPECT_EQ(title, Mgr().GetTop());
    EXPECT_FALSE(KApplication::IsQuitting());
    // The title menu still has Exit selected after the refusal, so a single Accept opens the
    // question again.
    Press(KMenuEventAccept);
    Top<KConfirmationMenu>()->Selected = KConfirmationMenu::YesItem;
    Press(KMenuEventAccept);
    EXPECT_TRUE(KApplication::IsQuitting());
    // The quitting flag is static and would otherwise still be set in the tests that follow.
    KApplication::SetQuitting(false);
}

TEST_F(KEngineMenusTest, QuittingToTheTitleClosesEveryMenuAndShowsANewTitle)
{
    Mgr().Push(KPauseMenu::Create());
    Mgr().Push(KAudioMenu::Create()); // a deeper menu that must go too
    Settle();
    Mgr().Pop();
    Settle();
    auto* pause = Top<KPauseMenu>();
    ASSERT_NE(nullptr, pause);
    // Item 2 of the pause menu leads back to the title.
    pause->Selected = 2;
    Press(KMenuEventAccept);
    ASSERT_NE(nullptr, Top<KConfirmationMenu>());
    Top<KConfirmationMenu>()->Selected = KConfirmationMenu::YesItem;
    Press(KMenuEventAccept);
    // The confirmation and the pause menu are both gone, and the new title is the only menu left.
    EXPECT_EQ(1, Mgr().GetDepth());
    EXPECT_NE(nullptr, Top<KTitleMenu>());
    EXPECT_EQ(1, Title.Restarts);
    EXPECT_EQ(1, Title.TitleReturns);
    // However many menus opened and closed on the way, the game was paused a single time.
    EXPECT_EQ(1, Title.PauseCount);
}

TEST_F(KEngineMenusTest, AspectRatiosAreReducedAndEightFiveReadsSixteenTen)
{
    // 1280x800 divides by 160 to 8:5, which is shown as 16:10; 1280x1024 divides by 256 to 5:4.
    // For 0x0 the common divisor is 0, so the division has to be skipped.
    const struct {
        int32_t W, H, X, Y;
    } cases[] = {{1280, 800, 16, 10}, {1920, 1080, 16, 9}, {1024, 768, 4, 3}, {1280, 1024, 5, 4}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        // Starting at -1 shows whether the function wrote its results, also in the case that
        // expects 0 and 0.
        int32_t x = -1, y = -1;
        KVideoMenu::AspectRatio(c.W, c.H, x, y);
        EXPECT_EQ(c.X, x) << c.W << "x" << c.H;
        EXPECT_EQ(c.Y, y) << c.W << "x" << c.H;
    }
}

TEST_F(KEngineMenusTest, TheVideoMenuOffersTheCurrentSizeWhenTheSystemListsNone)
{
    Title.WidthFullscreen = 1280;
    Title.HeightFullscreen = 800;
    // With no modes listed, the fullscreen size set above has to become the only entry, otherwise
    // the resolution item would have nothing to show.
    Title.GetDisplayModes().Clear();
    Mgr().Push(KVideoMenu::Create());
    Settle();
    auto* video = Top<KVideoMenu>();
    ASSERT_NE(nullptr, video);
    ASSERT_EQ(1u, video->Modes.size());
    EXPECT_NE(std::string::npos, video->Items[KVideoMenu::ResolutionItem]->Text.find("1280x800 (16:10)"));
    video->Selected = KVideoMenu::ResolutionItem;
    // With a single mode both directions must stay on index 0.
    Press(KMenuEventRight);
    Press(KMenuEventLeft);
    EXPECT_EQ(0, video->ModeIndex);
    video->Selected = KVideoMenu::TateItem;
    Press(KMenuEventLeft);
    EXPECT_EQ(3, video->Tate) << "rotation wraps";
    video->Selected = KVideoMenu::VSyncItem;
    // Remembered first, because the switch starts from whatever the application has set.
    const bool vsync = video->VSync;
    Press(KMenuEventAccept);
    EXPECT_NE(vsync, video->VSync) << "Accept on a switch acts as Right";
}

TEST_F(KEngineMenusTest, MouseSpeedStepsAndTheMultiplierItGives)
{
    // A speed s of 0 or more gives 1 + s, a negative one 1 / (1 - s). So 2 gives 3 and -2 gives
    // 1/3: opposite speeds cancel out.
    const struct {
        float Speed, Multiplier;
    } cases[] = {{0.0f, 1.0f}, {2.0f, 3.0f}, {-2.0f, 1.0f / 3.0f}};
    for (const auto& c : cases) {
        Title.MouseScalar = c.Speed;
        Mgr().Push(KMouseMenu::Create());
        Settle();
        KMouseMenu::Apply(Mgr().GetTop());
        Settle();
        EXPECT_FLOAT_EQ(c.Multiplier, KInputMgr::Instance().GetMouseMultiplier()) << c.Speed;
    }
    // Less than one step below the limit: the first Right must stop at 5 instead of passing it,
    // and the second must stay there.
    Title.MouseScalar = 4.9f;
    Mgr().Push(KMouseMenu::Create());
    Settle();
    auto* mouse = Top<KMouseMenu>();
    mouse->Selected = 1;
    Press(KMenuEventRight);
    EXPECT_FLOAT_EQ(5.0f, mouse->Speed);
    Press(KMenuEventRight);
    EXPECT_FLOAT_EQ(5.0f, mouse->Speed);
    EXPECT_TRUE(mouse->Changed);
}

// Adds two control groups to the menu fixture: Gameplay, whose three controls can be rebound, and
// Menus, whose single control is only shown.
class KControlMenusTest : public KEngineMenusTest {
protected:
    void SetUp() override
    {
        KEngineMenusTest::SetUp();
        KControlMgr& controls = KControlMgr::Instance();
        // The order of these calls matters: the tests count on Gameplay being the first group and
        // on Fire being its third control.
        controls.AddGroup(KName("Gameplay"), true, false);
        for (const char* name : {"MoveUp", "MoveDown", "Fire"})
            controls.AddControl(KName("Gameplay"), KName(name));
        controls.AddGroup(KName("Menus"), false, true);
        controls.AddControl(KName("Menus"), KName("Accept"));
    }
    // Set while the fixture is constructed, so before SetUp runs, and undone before the base class
    // removes the folder. The user root thus points to the temporary folder for the whole test.
    KScopedEnv Root{"KILN_USER_ROOT", UserRoot.Str()};
};

TEST_F(KControlMenusTest, TheListLinksGroupsControlsBackAndReset)
{
    Mgr().Push(KControlGroupsMenu::Create());
    Settle();
    auto* menu = Top<KControlGroupsMenu>();
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(KControlGroupsMenu::BackItem, menu->Selected);
    ASSERT_EQ(2, menu->GroupCount);
    ASSERT_EQ(3, menu->ControlCount);
    ASSERT_TRUE(menu->ControlsSelectable);
    // The first control's index is read from the menu itself, while the first group's is a
    // constant.
    const int g0 = KControlGroupsMenu::FirstGroupItem, c0 = menu->FirstControlItem;
    // Up and Down run in a ring through Back: Up from Back reaches the last group, Down the first.
    // Left and Right swap Back with Reset, and cross between the groups and the controls, where
    // every control leads to the listed group, here g0.
    const struct {
        int Item, Up, Down, Left, Right;
    } links[] = {
        {KControlGroupsMenu::BackItem, g0 + 1, g0, KControlGroupsMenu::ResetItem, KControlGroupsMenu::ResetItem},
        {KControlGroupsMenu::ResetItem, g0 + 1, g0, KControlGroupsMenu::BackItem, KControlGroupsMenu::BackItem},
        {g0, KControlGroupsMenu::BackItem, g0 + 1, c0, c0},
        {g0 + 1, g0, KControlGroupsMenu::BackItem, c0, c0},
        {c0, KControlGroupsMenu::BackItem, c0 + 1, g0, g0},
        {c0 + 2, c0 + 1, KControlGroupsMenu::BackItem, g0, g0},
    };
    for (const auto& l : links) {
        const KMenuElement& item = *menu->Items[l.Item];
        EXPECT_EQ(l.Up, item.UpIndex) << l.Item;
        EXPECT_EQ(l.Down, item.DownIndex) << l.Item;
        EXPECT_EQ(l.Left, item.LeftIndex) << l.Item;
        EXPECT_EQ(l.Right, item.RightIndex) << l.Item;
    }
    // A group that cannot be rebound lists its controls as labels below a note.
    menu->Selected = g0 + 1;
    // Accept on a group lists its controls, which rebuilds the items. The indices are therefore
    // read from the menu again below.
    Press(KMenuEventAccept);
    EXPECT_FALSE(menu->ControlsSelectable);
    EXPECT_FALSE(menu->Items[menu->FirstControlItem]->IsSelectable());
    EXPECT_EQ(g0 + 1, menu->Selected) << "a rebuild keeps the selection";
}

TEST_F(KControlMenusTest, ANewBindingShowsWhenThePromptCloses)
{
    Mgr().Push(KControlGroupsMenu::Create());
    Settle();
    auto* menu = Top<KControlGroupsMenu>();
    ASSERT_NE(nullptr, menu);
    // The third control, Fire.
    menu->Selected = menu->FirstControlItem + 2;
    Press(KMenuEventAccept);
    auto* prompt = Top<KBindingsMenu>();
    ASSERT_NE(nullptr, prompt);
    EXPECT_TRUE(Title.ConsoleKeyBlocked);
    // An index one past the last item matches no item, so none is lit.
    EXPECT_EQ(prompt->Items.Count(), prompt->Selected) << "nothing highlighted";
    // Copied as a string, since the row's own text is about to change.
    const std::string before = menu->Items[menu->FirstControlItem + 2]->Text;
    // The binding goes straight into the manager while the prompt is open, so the list below has
    // to refresh itself when the prompt closes. The console key must be released then too,
    // although no key was chosen.
    KControlMgr::Instance().AddBinding(KName("Gameplay"), KName("Fire"), KBinding::Button(KDeviceKeyboard, 33));
    Mgr().Pop();
    Settle();
    EXPECT_FALSE(Title.ConsoleKeyBlocked);
    EXPECT_EQ(menu, Mgr().GetTop());
    EXPECT_NE(before, menu->Items[menu->FirstControlItem + 2]->Text);
}

// The bindings screen with the input names of a string table: keys by name,
// the pad's inputs as glyph tags.
class KBindingsScreenTest : public KControlMenusTest {
protected:
    void SetUp() override
    {
        KControlMenusTest::SetUp();
        // Starts from an empty string manager, then writes the files, registers them and only then
        // loads, since loading reads the files registered by that time.
        KStrings::Destroy();
        std::string keys = "[Keyboard]\r\n";
        // Names every key code from 0 to 255, so a test can search a row for a text such as "Key
        // number 39".
        for (int code = 0; code < 256; ++code)
            keys += "Key" + std::to_string(code) + ": Key number " + std::to_string(code) + "\r\n";
        KWriteFileText(Content.GetPath() / "Input.txt",
                       keys + "[Xbox]\r\nXB4096: <img>xbox:a<img>\r\nXboxRT(+): <img>xbox:rt<img>\r\n");
        KWriteFileText(Content.GetPath() / "Controls.txt",
                       "Gameplay: Gameplay\r\n[Gameplay]\r\nMoveUp: Up\r\nMoveDown: Down\r\nFire: Fire\r\n");
        KWriteFileText(Content.GetPath() / "EngineControls.txt", "Menus: Menus\r\n[Menus]\r\nAccept: Accept\r\n");
        for (const char* table : {"Input.txt", "Controls.txt", "EngineControls.txt"})
            KStrings::Instance().RegisterTable(table);
        KStrings::Instance().LoadDefaults(false);
    }
    void TearDown() override
    {
        // Drops the strings first, while the folder with their files still belongs to a live
        // fixture.
        KStrings::Destroy();
        KControlMenusTest::TearDown();
    }
    // The rows are built from the bindings present when the menu opens, so the tests add theirs
    // before calling this. Null if another menu is on top.
    KControlGroupsMenu* Open()
    {
        Mgr().Push(KControlGroupsMenu::Create());
        Settle();
        return Top<KControlGroupsMenu>();
    }
};

TEST_F(KBindingsScreenTest, PadInputsShowAsGlyphsAndLongRowsWrapInsideTheMenuSpace)
{
    KControlMgr& controls = KControlMgr::Instance();
    const KNameId gameplay = KName("Gameplay"), fire = KName("Fire");
    controls.AddBinding(gameplay, fire, KBinding::Button(KDevicePad, 4096));
    controls.AddBinding(gameplay, fire, KBinding::Axis(KAxisPadRT, 1.0f));
    // 24 keys, codes 16 to 39, on top of the two pad inputs: far too much text for one line.
    for (int code = 16; code < 40; ++code)
        controls.AddBinding(gameplay, fire, KBinding::Button(KDeviceKeyboard, code));
    controls.AddBinding(gameplay, KName("MoveUp"), KBinding::Button(KDeviceKeyboard, 200));
    KControlGroupsMenu* menu = Open();
    ASSERT_NE(nullptr, menu);
    ASSERT_EQ(3, menu->ControlCount);
    const KMenuElement& fireRow = *menu->Items[menu->FirstControlItem + 2];
    EXPECT_EQ(std::string::npos, fireRow.Text.find("<img>")) << "the tags became glyphs";
    EXPECT_NE(std::string::npos, fireRow.Text.find(char(KGlyphEscape)));
    EXPECT_NE(std::string::npos, fireRow.Text.find("Key number 39")) << "the last binding is listed";
    // Two lines would be about 2 line heights, so more than 2.5 means at least three.
    EXPECT_GT(fireRow.Height, 2.5f * Font->GetLineHeight() * menu->RowScale) << "over several lines";
    EXPECT_GE(menu->RowScale, KControlGroupsMenu::SmallestRowScale);
    EXPECT_LE(menu->RowScale, KControlGroupsMenu::LargestRowScale);
    const KMenuElement& back = *menu->Items[KControlGroupsMenu::BackItem];
    float previousBottom = 0.0f;
    // Walks the rows from top to bottom, carrying each one's lower edge to the next. After the
    // loop previousBottom is the end of the whole list.
    for (int i = menu->FirstControlItem; i < menu->FirstControlItem + menu->ControlCount; ++i) {
        const KMenuElement& row = *menu->Items[i];
        EXPECT_LE(row.Left + row.Width, 1008.5f) << i << ": " << row.Text;
        // A draw scale below the row's own scale would mean the text was squeezed to fit instead
        // of being wrapped.
        EXPECT_FLOAT_EQ(row.Scale, row.DrawScale) << "wrapped, not shrunk: " << row.Text;
        EXPECT_GE(row.Top, previousBottom) << "rows do not overlap: " << row.Text;
        previousBottom = row.Top + row.Height;
    }
    EXPECT_LT(previousBottom, back.Top) << "the list ends above Back";
}

TEST_F(KBindingsScreenTest, ShortListsAreDrawnLargerThanLongOnes)
{
    KControlGroupsMenu* menu = Open();
    ASSERT_NE(nullptr, menu);
    EXPECT_FLOAT_EQ(KControlGroupsMenu::LargestRowScale, menu->RowScale);
    // This closes the menu that the pointer refers to, so menu must not be used again until Open
    // gives a new one.
    Mgr().CloseAllMenus(0);
    Settle();
    KControlMgr& controls = KControlMgr::Instance();
    // Twenty more controls with eight keys each. The codes run from 40 to 40 + 8 * 19 + 7 = 199,
    // so no key is used twice and each has a name in the table.
    for (int k = 0; k < 20; ++k) {
        const KNameId control = KName(("Extra" + std::to_string(k)).c_str());
        controls.AddControl(KName("Gameplay"), control);
        for (int code = 0; code < 8; ++code)
            controls.AddBinding(KName("Gameplay"), control, KBinding::Button(KDeviceKeyboard, 40 + 8 * k + code));
    }
    menu = Open();
    ASSERT_NE(nullptr, menu);
    EXPECT_LT(menu->RowScale, KControlGroupsMenu::LargestRowScale);
    const KMenuElement& last = *menu->Items[menu->FirstControlItem + menu->ControlCount - 1];
    // The smaller scale has to be enough: even the last row must end above Back.
    EXPECT_LT(last.Top + last.Height, menu->Items[KControlGroupsMenu::BackItem]->Top);
}

TEST_F(KBindingsScreenTest, TheListedControlsAreThoseOfTheGroupTheSelectionIsOn)
{
    KControlGroupsMenu* menu = Open();
    ASSERT_NE(nullptr, menu);
    const int g0 = KControlGroupsMenu::FirstGroupItem;
    // The group whose controls are listed carries a " >" in its text. The item is looked up on
    // every call, because a change of group rewrites the texts.
    auto marked = [&](int item) { return menu->Items[item]->Text.find(" >") != std::string::npos; };
    EXPECT_TRUE(marked(g0));
    EXPECT_FALSE(marked(g0 + 1));
    // Up from Back lands on the last group: its controls are listed at once.
    Press(KMenuEventUp);
    EXPECT_EQ(g0 + 1, menu->Selected);
    EXPECT_EQ(KName("Menus"), menu->CurrentGroup);
    EXPECT_EQ(1, menu->ControlCount);
    EXPECT_TRUE(marked(g0 + 1));
    EXPECT_FALSE(marked(g0));
    // Up again: the first group and its three controls.
    Press(KMenuEventUp);
    EXPECT_EQ(g0, menu->Selected);
    EXPECT_EQ(KName("Gameplay"), menu->CurrentGroup);
    EXPECT_EQ(3, menu->ControlCount);
    // Right into the controls and Left again returns to that group.
    Press(KMenuEventRight);
    EXPECT_EQ(menu->FirstControlItem, menu->Selected);
    Press(KMenuEventLeft);
    EXPECT_EQ(g0, menu->Selected);
    // The pointer on a group shows its controls too.
    const KMenuElement& menus = *menu->Items[g0 + 1];
    // Two units inside the group's corner and with the button up: hovering alone must switch the
    // list.
    Mgr().PointerInput(menus.Left + 2.0f, menus.Top + 2.0f, false);
    EXPECT_EQ(KName("Menus"), menu->CurrentGroup);
}

} // namespace

namespace {

TEST_F(KEngineMenusTest, TheAboutMenuOpensWithBackLitAndEnterLeaves)
{
    KStrings::Destroy();
    // The doubled backslash puts a backslash and an n into the file, and loading has to turn them
    // into a real line break. Hence the checks below for a line break and for no backslash left.
    KWriteFileText(Content.GetPath() / "Menus.txt", "[AboutMenu]\r\nPlaceholderText: One line.\\nAnother.\r\n");
    KStrings::Instance().RegisterTable("Menus.txt");
    KStrings::Instance().LoadDefaults(false);
    Mgr().Push(KAboutMenu::Create());
    Settle();
    KMenu* about = Mgr().GetTop();
    ASSERT_NE(nullptr, about);
    ASSERT_EQ(3, about->Items.Count());
    // The last of the three items, so Enter leaves at once.
    EXPECT_EQ(2, about->Selected);
    EXPECT_NE(std::string::npos, about->Items[0]->Text.find('\n')) << "its text is on two lines";
    EXPECT_EQ(std::string::npos, about->Items[0]->Text.find('\\'));
    Press(KMenuEventAccept);
    EXPECT_EQ(0, Mgr().GetDepth());
    // The test loaded its own table, so it also drops it; the texts must not reach the next test.
    KStrings::Destroy();
}

TEST_F(KEngineMenusTest, AWebSiteThatCannotBeOpenedIsShownWithItsAddress)
{
    KStrings::Destroy();
    // The %s is where the message puts the application's site address, and the \n must become a
    // line break here too.
    KWriteFileText(Content.GetPath() / "Menus.txt",
                   "[AboutMenu]\r\nSiteUnavailable: No browser.\\nIt is at %s\r\nBack: Back\r\n");
    KStrings::Instance().RegisterTable("Menus.txt");
    KStrings::Instance().LoadDefaults(false);
    Title.Fullscreen = false;
    Title.WebSiteUrl = "http://127.0.0.1/kiln";
    Mgr().Push(KAboutMenu::Create());
    Settle();
    Mgr().GetTop()->Selected = 1; // the site button; no browser starts while non-interactive
    Press(KMenuEventAccept);
    KMessageMenu* message = Top<KMessageMenu>();
    ASSERT_NE(nullptr, message);
    EXPECT_EQ("No browser.\nIt is at http://127.0.0.1/kiln", message->Items[0]->Text);
    // The message opens with its Back item selected, so Accept is enough to close it.
    Press(KMenuEventAccept);
    EXPECT_NE(nullptr, Top<KAboutMenu>()) << "Back returns to the about menu";
    KStrings::Destroy();
}

TEST_F(KEngineMenusTest, YesAndEscapeInOneFrameLeaveTheNewTitleOpen)
{
    Mgr().Push(KPauseMenu::Create());
    Settle();
    Top<KPauseMenu>()->Selected = 2; // Title
    Press(KMenuEventAccept);
    ASSERT_NE(nullptr, Top<KConfirmationMenu>());
    Top<KConfirmationMenu>()->Selected = KConfirmationMenu::YesItem;
    // A released frame first, so that both keys in the next one count as newly pressed.
    Mgr().NavigationInput(0.016f, 0, 0, false, false);
    Mgr().NavigationInput(0.016f, 0, 0, true, true); // Return and Escape in one frame
    Settle();
    // Accept runs first and replaces all menus with the title. The cancel of the same frame was
    // meant for the confirmation and must not reach the new title, where it could open or close
    // something.
    EXPECT_EQ(1, Mgr().GetDepth());
    EXPECT_NE(nullptr, Top<KTitleMenu>());
    // The game has to stay paused behind the title, even though the pause menu was closed.
    EXPECT_TRUE(Title.LastPaused);
    EXPECT_EQ(1, Title.Restarts);
}

TEST_F(KEngineMenusTest, TheUpdateAnswerKeepsCancelOnItsLastButton)
{
    for (bool available : {false, true}) {
        Mgr().Push(KUpdateMenu::Create(available, "Release 2", false));
        Settle();
        auto* update = Top<KUpdateMenu>();
        ASSERT_NE(nullptr, update);
        // An available update adds one button, making three items instead of two.
        EXPECT_EQ(available ? 3 : 2, update->Items.Count());
        EXPECT_EQ(1, update->Selected);
        Press(KMenuEventCancel);
        EXPECT_EQ(update, Mgr().GetTop()) << "Cancel does not close the answer";
        // Cancel only moves the selection to the last button, and the Accept that follows closes
        // the menu. With two items the selection is there already; with three it moves from 1 to
        // 2.
        EXPECT_EQ(update->Items.Count() - 1, update->Selected);
        Press(KMenuEventAccept);
        EXPECT_EQ(0, Mgr().GetDepth());
    }
}

TEST_F(KEngineMenusTest, TheCheckingScreenCountsDotsFourTimesASecond)
{
    // The count is the number of whole quarter seconds modulo 4: 0.6 holds two, 0.99 three, and at
    // 1.0 the fourth starts again at 0. A negative time must give 0 as well.
    const struct {
        float Time;
        int Dots;
    } cases[] = {{0.0f, 0}, {0.24f, 0}, {0.25f, 1}, {0.6f, 2}, {0.99f, 3}, {1.0f, 0}, {-1.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.Dots, KUpdateWaitingMenu::DotCount(c.Time)) << c.Time;
}

} // namespace
