// The game's menus in the real game: New Game leads through three joke menus,
// Back and Cancel step back one at a time, and only leaving the last one by an
// answer starts a game; the title picture shows while the title menu is on top.
#include "game/GameMenus.h"
#include "game/PictureQuad.h"
#include "menu/KMenuMgr.h"
#include "menu/KTitleMenu.h"
#include "tests/game/GameplayTestSupport.h"

namespace {

class GameMenus : public GameplaySession {
protected:
    void SetUp() override
    {
        WithTitleMenu = true;
        GameplaySession::SetUp();
        Settle();
    }

    // Lets the menu manager run its queued commands and finish its fades.
    void Settle()
    {
        for (int i = 0; i < 40; ++i) {
            Now += 0.05f;
            KMenuMgr::Instance().Update(Now);
        }
    }
    void Accept()
    {
        KMenuMgr::Instance().NavigationInput(0.016f, 0, 0, false, false);
        KMenuMgr::Instance().NavigationInput(0.016f, 0, 0, true, false);
        Settle();
    }
    void Cancel()
    {
        KMenuMgr::Instance().NavigationInput(0.016f, 0, 0, false, false);
        KMenuMgr::Instance().NavigationInput(0.016f, 0, 0, false, true);
        Settle();
    }
    // The joke menu on top: its number, or 0 when the top is something else.
    int JokeOnTop() const
    {
        auto* joke = dynamic_cast<JokeMenu*>(KMenuMgr::Instance().GetTop());
        return joke ? joke->Number : 0;
    }
    void SelectItem(int index) { KMenuMgr::Instance().GetTop()->Selected = index; }
    bool TitleShown() const { return Game->GetTitleObject()->Enabled; }
    // From the title: New Game, the menu's first item.
    void NewGame()
    {
        ASSERT_NE(nullptr, dynamic_cast<KTitleMenu*>(KMenuMgr::Instance().GetTop()));
        SelectItem(0);
        Accept();
    }

    float Now = 0.0f;
};

TEST_F(GameMenus, TheTitleShowsItsPictureAndNoGameRuns)
{
    EXPECT_NE(nullptr, dynamic_cast<KTitleMenu*>(KMenuMgr::Instance().GetTop()));
    EXPECT_TRUE(TitleShown());
    EXPECT_TRUE(Game->IsPaused());
    EXPECT_TRUE(Fish().empty());
}

TEST_F(GameMenus, AcceptingOnTheLabelAdvancesAndOnlyTheLastMenuStartsTheGame)
{
    NewGame();
    EXPECT_EQ(1, JokeOnTop());
    EXPECT_FALSE(TitleShown()) << "covered by the joke menus";
    EXPECT_TRUE(Fish().empty());
    // The first answer is lit from the start, and Enter takes it.
    EXPECT_EQ(1, KMenuMgr::Instance().GetTop()->Selected);
    Accept();
    EXPECT_EQ(2, JokeOnTop());
    EXPECT_EQ(1, KMenuMgr::Instance().GetTop()->Selected);
    // Accepting on the question itself leads on too.
    SelectItem(0);
    Accept();
    EXPECT_EQ(3, JokeOnTop());
    Cancel();
    SelectItem(2);
    Accept();
    EXPECT_EQ(3, JokeOnTop());
    EXPECT_TRUE(Fish().empty());
    SelectItem(3);
    Accept();
    EXPECT_EQ(0, KMenuMgr::Instance().GetDepth());
    EXPECT_FALSE(Game->IsPaused());
    EXPECT_FALSE(TitleShown());
    ASSERT_EQ(60u, Fish().size());
    EXPECT_EQ(1, Game->GetGamesStarted());
}

TEST_F(GameMenus, CancelAndBackStepBackOneMenuAtATime)
{
    NewGame();
    Accept();
    ASSERT_EQ(2, JokeOnTop());
    Cancel();
    EXPECT_EQ(1, JokeOnTop()) << "Cancel in joke menu 2 returns to joke menu 1";
    SelectItem(4); // Back
    Accept();
    EXPECT_NE(nullptr, dynamic_cast<KTitleMenu*>(KMenuMgr::Instance().GetTop()));
    EXPECT_TRUE(TitleShown()) << "uncovered again";
    EXPECT_TRUE(Fish().empty());
}

TEST_F(GameMenus, TheJokeMenusReadTheirTextsFromTheGamesTable)
{
    NewGame();
    for (int n = 1; n <= 3; ++n) {
        ASSERT_EQ(n, JokeOnTop());
        const KMenu& menu = *KMenuMgr::Instance().GetTop();
        ASSERT_EQ(5, menu.Items.Count());
        EXPECT_FALSE(menu.Items[0]->IsSelectable());
        for (int i = 0; i < menu.Items.Count(); ++i) {
            const std::string& text = menu.Items[i]->Text;
            EXPECT_EQ(std::string::npos, text.find("not found")) << n << "." << i << ": " << text;
            EXPECT_EQ(std::string::npos, text.find('\\')) << n << "." << i << ": " << text;
            EXPECT_EQ(512.0f, menu.Items[i]->AnchorX);
        }
        // Every question is written on two lines.
        EXPECT_NE(std::string::npos, menu.Items[0]->Text.find('\n')) << n;
        EXPECT_EQ(576.0f, menu.Items[4]->AnchorY);
        if (n < 3)
            Accept();
    }
}

} // namespace
