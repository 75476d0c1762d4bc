// The command queue: the order of the events each menu hears, the pause
// depth, replacing menus from inside a callback, and what happens to commands
// given while the manager runs its own update.
#include "tests/menu/KMenuTestSupport.h"

namespace {

using Events = std::vector<KRecordedEvent>;

// Push by itself changes nothing but the queue. With no menu to fade out, even an update of 0
// seconds carries the command out. The fade-in still needs time, so FadedIn appears only once the
// menu has settled.
TEST_F(KMenuTest, APushOntoAnEmptyStackRunsAtOnceAndPauses)
{
    Mgr().Push(Menu("A"));
    EXPECT_TRUE(Mgr().HasQueuedPush());
    Mgr().Update(0.0f);
    EXPECT_EQ(1, Mgr().GetDepth());
    EXPECT_EQ(1, App.PauseCount);
    EXPECT_TRUE(Mgr().IsBackdropVisible());
    EXPECT_EQ(Events({{"A", KMenuEventShown}}), Log);
    Settle();
    EXPECT_EQ(Events({{"A", KMenuEventShown}, {"A", KMenuEventFadedIn}}), Log);
}

// Both commands run in one batch after a single fade-out of A. B is shown and closed inside that
// batch, so it hears Shown and Closing but no fade events, while A is covered and uncovered as
// usual.
TEST_F(KMenuTest, PushAndPopInOneFrameLeaveThePauseDepthWhereItWas)
{
    Mgr().Push(Menu("A"));
    Settle();
    Log.clear();
    bool deleted = false;
    Mgr().Push(Menu("B", &deleted));
    Mgr().Pop();
    Settle();
    EXPECT_EQ(Events({{"A", KMenuEventFadedOut},
                      {"A", KMenuEventCovering},
                      {"B", KMenuEventShown},
                      {"B", KMenuEventClosing},
                      {"A", KMenuEventUncovered},
                      {"A", KMenuEventFadedIn}}),
              Log);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(1, Mgr().GetDepth());
    EXPECT_EQ(1, App.PauseCount);
    // Still the one change from opening A: the batch must not resume the game and pause it again
    // on the way.
    EXPECT_EQ(1, App.PauseChanges);
}

TEST_F(KMenuTest, AMenuReplacesItselfFromItsOwnCallback)
{
    KRecordingMenu* first = Menu("A");
    // The replacement is built beforehand, so the callback has only to queue two commands.
    first->Next = Menu("C");
    first->React = [](KRecordingMenu& menu, int32_t code) {
        if (code == KMenuEventAccept) {
            // Pop has to be queued before Push. The other way round, the Pop would take away the
            // new menu and leave this one open.
            KMenuMgr::Instance().Pop();
            KMenuMgr::Instance().Push(menu.Next);
        }
    };
    Mgr().Push(first);
    Settle();
    Log.clear();
    // A frame with the button released comes first, because Accept counts as a press only after it
    // has been seen up.
    Mgr().NavigationInput(0.016f, 0, 0, false, false);
    Mgr().NavigationInput(0.016f, 0, 0, true, false);
    EXPECT_EQ(1, Mgr().GetDepth()) << "the stack changes only in the manager's update";
    Settle();
    // A is closed, not covered, so it hears Closing without Covering, and C is shown only after
    // that.
    EXPECT_EQ(Events({{"A", KMenuEventAccept},
                      {"A", KMenuEventFadedOut},
                      {"A", KMenuEventClosing},
                      {"C", KMenuEventShown},
                      {"C", KMenuEventFadedIn}}),
              Log);
    ASSERT_EQ(1, Mgr().GetDepth());
    EXPECT_EQ("C", static_cast<KRecordingMenu*>(Mgr().GetTop())->Name);
    EXPECT_EQ(1, App.PauseCount);
}

// Both pushes are waiting when the update starts, so A is covered with no time to fade. It is
// still told FadedIn and FadedOut before Covering, which lets a menu rely on that order. B is left
// on top at the start of its own fade, hence no FadedIn for it yet.
TEST_F(KMenuTest, ABatchGivesTheSkippedFadeEventsToAMenuPushedAndCoveredAtOnce)
{
    Mgr().Push(Menu("A"));
    Mgr().Push(Menu("B"));
    Mgr().Update(0.0f); // empty stack: the batch runs at once
    EXPECT_EQ(Events({{"A", KMenuEventShown},
                      {"A", KMenuEventFadedIn},
                      {"A", KMenuEventFadedOut},
                      {"A", KMenuEventCovering},
                      {"B", KMenuEventShown}}),
              Log);
    EXPECT_EQ(2, Mgr().GetDepth());
}

// Shown arrives while the manager runs its queue, inside its update.
TEST_F(KMenuTest, CommandsGivenDuringTheUpdateAreIgnoredAndTheirMenuFreed)
{
    KRecordingMenu* menu = Menu("A");
    bool deleted = false;
    menu->Next = Menu("Late", &deleted);
    menu->React = [](KRecordingMenu& self, int32_t code) {
        if (code == KMenuEventShown && self.Next) {
            KMenuMgr::Instance().Push(self.Next);
            // The refused menu is freed by the manager, so the pointer must not be kept or pushed
            // again.
            self.Next = nullptr;
        }
    };
    Mgr().Push(menu);
    Settle();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(1, Mgr().GetDepth());
    EXPECT_FALSE(Mgr().HasQueuedPush());
}

// Two menus leave through one command, yet the pause count must end at exactly 0, neither left
// over nor released once too often.
TEST_F(KMenuTest, CloseAllMenusEmptiesTheStackAndResumesOnce)
{
    Mgr().Push(Menu("A"));
    Mgr().Push(Menu("B"));
    Settle();
    Mgr().CloseAllMenus(1);
    Settle();
    EXPECT_EQ(0, Mgr().GetDepth());
    EXPECT_EQ(0, App.PauseCount);
    EXPECT_FALSE(Mgr().IsBackdropVisible());
    EXPECT_EQ(KMenuMgr::TransitionNone, Mgr().GetTransition());
}

// Closing commands on an empty stack must not release a pause that somebody else holds, so the
// count taken here by hand stays at 1.
TEST_F(KMenuTest, ClosingMenusThatAreNotThereKeepsAPauseTheMenusDidNotTake)
{
    App.SetPaused(true); // edit mode's or the console's
    Mgr().CloseAllMenus(0);
    Mgr().Pop();
    Settle();
    EXPECT_EQ(1, App.PauseCount);
}

// Closing the last menu leaves nothing to fade in. The transition must still end, or the next Push
// would wait for a fade that does not finish.
TEST_F(KMenuTest, AfterTheLastMenuClosesTheNextPushStillRuns)
{
    Mgr().Push(Menu("A"));
    Settle();
    Mgr().Pop();
    Settle();
    ASSERT_EQ(0, Mgr().GetDepth());
    Mgr().Push(Menu("B"));
    Settle();
    EXPECT_EQ(1, Mgr().GetDepth());
    EXPECT_EQ(KMenuMgr::TransitionNone, Mgr().GetTransition());
}

// With both fade times at 0 no transition outlives the update that starts it: an update of 0
// seconds opens the menu completely, and a single short one closes it.
TEST_F(KMenuTest, AMenuThatDoesNotFadeRunsItsCommandsAtOnce)
{
    KRecordingMenu* still = Menu("A");
    still->FadeInTime = 0.0f;
    still->FadeOutTime = 0.0f;
    Mgr().Push(still);
    Mgr().Update(0.0f);
    EXPECT_EQ(KMenuMgr::TransitionNone, Mgr().GetTransition());
    Mgr().Pop();
    Mgr().Update(0.01f);
    EXPECT_EQ(0, Mgr().GetDepth());
}

// The manager owns a menu from the call to Push, not from the moment the command runs. A is on the
// stack and B only in the queue, and both must be deleted.
TEST_F(KMenuTest, TheManagerDeletesItsMenusWhenDestroyed)
{
    bool a = false, b = false;
    Mgr().Push(Menu("A", &a));
    Settle();
    Mgr().Push(Menu("B", &b)); // still queued
    KMenuMgr::Destroy();
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
}

TEST_F(KMenuTest, CancelClosesAMenuUnlessItHandlesCancelItself)
{
    // The menu has no reaction of its own, so the depth shows what the manager does with Cancel: 0
    // when it closes the menu, 1 when HandlesCancel leaves that to the menu.
    for (bool handles : {false, true}) {
        KRecordingMenu* menu = Menu("A");
        menu->HandlesCancel = handles;
        Mgr().Push(menu);
        Settle();
        Mgr().NavigationInput(0.016f, 0, 0, false, false);
        Mgr().NavigationInput(0.016f, 0, 0, false, true);
        Settle();
        EXPECT_EQ(handles ? 1 : 0, Mgr().GetDepth()) << handles;
        // Empties the stack for the next round; in the first round Cancel has already done so.
        Mgr().CloseAllMenus(0);
        Settle();
    }
}

TEST_F(KMenuTest, WhileAMenuFadesInKeysAndThePointerDoNothing)
{
    KRecordingMenu* menu = Menu("A");
    Button(*menu, 512, 300);
    Button(*menu, 512, 400);
    Mgr().Push(menu);
    // Zero seconds run the push but leave the menu at the very start of its fade-in, where input
    // must be dropped.
    Mgr().Update(0.0f);
    Log.clear();
    Mgr().NavigationInput(0.016f, 0, 1, false, false);
    Mgr().NavigationInput(0.016f, 0, 0, true, true);
    // Aimed at the second button, so a click that got through would move the selection to 1.
    Mgr().PointerInput(512, 400, true);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(0, menu->Selected);
}

// The held state of Accept has to survive the change of menu. Otherwise one long press would open
// B and at once accept its selected item too.
TEST_F(KMenuTest, AcceptHeldWhileANewMenuOpensDoesNotAcceptInIt)
{
    KRecordingMenu* first = Menu("A");
    first->Next = Menu("B");
    first->React = [](KRecordingMenu& menu, int32_t code) {
        if (code == KMenuEventAccept && menu.Next) {
            KMenuMgr::Instance().Push(menu.Next);
            menu.Next = nullptr;
        }
    };
    Mgr().Push(first);
    Settle();
    Mgr().NavigationInput(0.016f, 0, 0, false, false);
    Mgr().NavigationInput(0.016f, 0, 0, true, false);
    Settle();
    ASSERT_EQ(2, Mgr().GetDepth());
    Log.clear();
    Mgr().NavigationInput(0.016f, 0, 0, true, false);
    EXPECT_TRUE(Log.empty()) << "held through the push";
    // Letting go and pressing again makes a new press, and this one belongs to B.
    Mgr().NavigationInput(0.016f, 0, 0, false, false);
    Mgr().NavigationInput(0.016f, 0, 0, true, false);
    EXPECT_EQ(Events({{"B", KMenuEventAccept}}), Log);
}

TEST_F(KMenuTest, InputThatMeetsAQueuedChangeWaitsForTheNewTop)
{
    // A menu whose Accept replaces it (as Yes in the quit-to-title question
    // closes everything and opens the title): Accept and Cancel in one frame
    // must leave the new menu open, not have Cancel close it.
    KRecordingMenu* first = Menu("A");
    first->Next = Menu("B");
    first->React = [](KRecordingMenu& menu, int32_t code) {
        if (code == KMenuEventAccept && menu.Next) {
            // Both commands join the same queue in this order, so the old menu is gone before the
            // new one is pushed.
            KMenuMgr::Instance().CloseAllMenus(1);
            KMenuMgr::Instance().Push(menu.Next);
            menu.Next = nullptr;
        }
    };
    Mgr().Push(first);
    Settle();
    // Added so that the click and Down below have a second item to move to; without one, an
    // unchanged selection would prove nothing.
    Button(*first, 512, 300);
    Button(*first, 512, 400);
    Mgr().NavigationInput(0.016f, 0, 0, false, false);
    Log.clear();
    // Accept is handled before Cancel and queues the change. From then on input is held off, so
    // Cancel does not reach A or add a Pop that would close B.
    Mgr().NavigationInput(0.016f, 0, 0, true, true);
    Mgr().PointerInput(512, 400, true);
    Mgr().NavigationInput(0.016f, 0, 1, false, false);
    EXPECT_EQ(Events({{"A", KMenuEventAccept}}), Log) << "Cancel, the click and Down waited";
    EXPECT_EQ(0, first->Selected);
    Settle();
    ASSERT_EQ(1, Mgr().GetDepth());
    EXPECT_EQ("B", static_cast<KRecordingMenu*>(Mgr().GetTop())->Name);
    EXPECT_TRUE(App.LastPaused) << "a menu is open, so the game stays paused";

    // Once the new menu has faded in, input reaches it again.
    Log.clear();
    Mgr().NavigationInput(0.016f, 0, 0, false, false);
    Mgr().NavigationInput(0.016f, 0, 0, false, true);
    EXPECT_EQ(Events({{"B", KMenuEventCancel}}), Log);
}

// Accept on B queues a Pop, and Cancel in the same frame would close a menu as well. If both
// counted, A would go too and the depth would be 0.
TEST_F(KMenuTest, BackAndEscapeInOneFrameCloseOneMenu)
{
    Mgr().Push(Menu("A"));
    KRecordingMenu* second = Menu("B");
    second->React = [](KRecordingMenu&, int32_t code) {
        if (code == KMenuEventAccept)
            KMenuMgr::Instance().Pop();
    };
    Mgr().Push(second);
    Settle();
    Mgr().NavigationInput(0.016f, 0, 0, false, false);
    Mgr().NavigationInput(0.016f, 0, 0, true, true);
    Settle();
    EXPECT_EQ(1, Mgr().GetDepth());
    EXPECT_EQ("A", static_cast<KRecordingMenu*>(Mgr().GetTop())->Name);
}

TEST_F(KMenuTest, AMenuOpensWithItsFirstChoiceSelectedNotItsTitle)
{
    const struct {
        bool LabelFirst, LabelSecond;
        int Selected;
    } cases[] = {{false, false, 0}, {true, false, 1}, {true, true, 2}};
    // Indexes count labels too: with two labels in front, the first selectable item is the button
    // at index 2.
    for (const auto& c : cases) {
        KRecordingMenu* menu = Menu("S");
        menu->AddItem(c.LabelFirst ? new KMenuLabel(KMenuButton, "Title", 512, 100, Font.get())
                                   : new KMenuElement(KMenuButton, "One", 512, 100, Font.get()));
        menu->AddItem(c.LabelSecond ? new KMenuLabel(KMenuButton, "Question", 512, 200, Font.get())
                                    : new KMenuElement(KMenuButton, "Two", 512, 200, Font.get()));
        Button(*menu, 512, 300);
        Mgr().Push(menu);
        Settle();
        EXPECT_EQ(c.Selected, menu->Selected) << c.LabelFirst << c.LabelSecond;
        Mgr().CloseAllMenus(0);
        Settle();
    }
    // Nothing to select: the selection stays where it always started.
    KRecordingMenu* labels = Menu("L");
    labels->AddItem(new KMenuLabel(KMenuButton, "Only text", 512, 100, Font.get()));
    Mgr().Push(labels);
    Settle();
    // Index 0 is a label here, so a selection within range does not prove that the item can be
    // chosen.
    EXPECT_EQ(0, labels->Selected);
}

} // namespace
