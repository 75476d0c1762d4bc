// The application's side of the menus: the pause key opens the pause menu,
// the menu controls drive the open menus, and a menu that makes a new input
// manager (the controls menu lists devices again) leaves the rest of the
// frame's engine keys reading the new one.
#include "core/KApplication.h"
#include "input/KControlMgr.h"
#include "input/KInputMgr.h"
#include "menu/KControlsMenu.h"
#include "menu/KMenuMgr.h"
#include "menu/KPauseMenu.h"
#include "menu/KUpdateMenu.h"
#include "platform/input/KNullInputDevices.h"
#include "tests/menu/KMenuTestSupport.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

namespace {

class MenuKeysApplication : public KApplication {
public:
    const char* GetGameName() override { return "MenuKeysTest"; }
    // Menus lay their items out one font line apart: without a font every
    // item would sit on one line.
    KFont* GetMenuFont() override { return Font.get(); }
    using KApplication::RunEngineControls;
    using KApplication::ShowPendingUpdateMenu;
    using KApplication::UpdateMenuWanted;
    std::unique_ptr<KFont> Font;
};

class ApplicationMenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KApplication::SetQuitting(false);
        KMenuMgr::Destroy();
        KInputMgr::Destroy();
        KControlMgr::Destroy();
        KApplication::Register(&App);
        KStreamMgr::Destroy();
        KWriteFileText(Root.GetPath() / "menu.uv", KMenuTestMetrics());
        KStreamMgr::Instance().AddFolder((Root.Str() + "/").c_str());
        App.Font = std::make_unique<KFont>("MenuKeysPage", nullptr, "menu.uv", "MenuKeysMod", nullptr);
        auto devices = std::make_unique<KNullInputDevices>();
        Devices = devices.get();
        KInputMgr::Instance().SetDevices(std::move(devices));
        KInputMgr::Instance().Initialize(false);
        App.RegisterEngineControls();
        App.SetDefaultEngineBindings();
    }
    void TearDown() override
    {
        KMenuMgr::Destroy();
        KInputMgr::Destroy();
        KControlMgr::Destroy();
        App.Font.reset();
        KStreamMgr::Destroy();
        KApplication::Register(nullptr);
        KApplication::SetQuitting(false);
    }
    // One frame's input and menu work, in the loop's order.
    void Frame()
    {
        Time += 0.05f;
        App.RealTime = Time;
        App.FrameDt = 0.05f;
        KInputMgr::Instance().Poll(0.05f);
        KControlMgr::Instance().Update(0.05f, Time, 1);
        KMenuMgr::Instance().Update(Time);
        App.RunEngineControls();
    }
    // A key held for one frame, then released, then time for the fades.
    void Tap(int code)
    {
        if (KInputMgr::Instance().GetDevices() == Devices)
            Devices->Keys[code] = 0x80;
        Frame();
        if (KInputMgr::Instance().GetDevices() == Devices)
            Devices->Keys[code] = 0;
        for (int i = 0; i < 20; ++i) // a second: both fades of a menu change, and a frame to spare
            Frame();
    }

    KTempFolder Root;
    KScopedEnv UserRoot{"KILN_USER_ROOT", Root.Str()};
    MenuKeysApplication App;
    KNullInputDevices* Devices = nullptr;
    float Time = 0.0f;
};

constexpr int kEscape = 1, kEnter = 28, kDown = 208;

TEST_F(ApplicationMenusTest, EscapeOpensThePauseMenuAndThePauseHoldsWhileItIsOpen)
{
    Frame();
    EXPECT_FALSE(App.IsPaused());
    Tap(kEscape);
    ASSERT_NE(nullptr, dynamic_cast<KPauseMenu*>(KMenuMgr::Instance().GetTop()));
    EXPECT_TRUE(App.IsPaused());
    EXPECT_EQ(1, App.PauseCount);
    Tap(kEscape); // Cancel closes it; Escape does not open a second one
    EXPECT_EQ(0, KMenuMgr::Instance().GetDepth());
    EXPECT_FALSE(App.IsPaused());
    EXPECT_EQ(0, App.PauseCount);
}

TEST_F(ApplicationMenusTest, TheKeysThatOpenTheControlsMenuLeaveTheFrameOnTheNewInputManager)
{
    Tap(kEscape);
    Tap(kDown);  // Options
    Tap(kEnter);
    for (int i = 0; i < 3; ++i)
        Tap(kDown); // Game, Video, Audio, Controls
    Tap(kEnter);
    EXPECT_NE(nullptr, dynamic_cast<KControlsMenu*>(KMenuMgr::Instance().GetTop()));
    EXPECT_NE(Devices, KInputMgr::Instance().GetDevices()) << "the controls menu lists the devices again";
    Frame();
}

} // namespace

// The patch check's answer replaces its checking screen, and a checking screen
// closed some other way (edit mode, a return to the title) is not popped later.
TEST_F(ApplicationMenusTest, TheUpdateAnswerReplacesTheCheckingScreen)
{
    KMenuMgr& menus = KMenuMgr::Instance();
    App.ShowUpdateWaitingMenu();
    Frame();
    ASSERT_NE(nullptr, dynamic_cast<KUpdateWaitingMenu*>(menus.GetTop()));
    App.UpdateMenuWanted = true;
    App.ShowPendingUpdateMenu();
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(1, menus.GetDepth());
    EXPECT_NE(nullptr, dynamic_cast<KUpdateMenu*>(menus.GetTop()));

    menus.CloseAllMenus(0);
    App.ShowUpdateWaitingMenu();
    for (int i = 0; i < 20; ++i)
        Frame();
    menus.CloseAllMenus(0);
    for (int i = 0; i < 20; ++i)
        Frame();
    menus.Push(App.CreatePauseMenu());
    Frame();
    App.UpdateMenuWanted = true;
    App.ShowPendingUpdateMenu();
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(2, menus.GetDepth()) << "the pause menu stays under the answer";
}
