// The engine controls that open and close the console, and what an open
// console does to the game: pause, free the pointer, take keys.
#include "input/KControlMgr.h"
#include "menu/KMenuMgr.h"
#include "tests/console/ConsoleTestSupport.h"

namespace {

// Presses simulated keys on null input devices and checks what the engine controls do to the
// console, the pause count and the pointer. The fixture rebuilds the input and control managers
// for each test, binds the engine controls and starts the console last. Press sets a key's state,
// and Frame carries it through the poll, the controls, the engine controls and, if the console is
// then open, its own key handling. Tests read the outcome from the shared App.
class ControlsApp : public RecordingApplication {
public:
    bool IsConsoleAllowedInDemoMode() override { return AllowInDemo; }
    using KApplication::RunEngineControls;
    bool AllowInDemo = false;
};

class ConsoleControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The quitting flag and the registered application outlive a test, so both are set here
        // and put back in TearDown.
        KApplication::SetQuitting(false);
        KApplication::Register(&App);
        KConsole::SetEcho(false);
        KInputMgr::Destroy();
        KControlMgr::Destroy();
        // Escape with the console closed opens the pause menu: no test inherits one.
        KMenuMgr::Destroy();
        auto devices = std::make_unique<KNullInputDevices>();
        // The raw pointer is taken before the move empties the unique_ptr; Press sets keys through
        // it.
        Devices = devices.get();
        KInputMgr::Instance().SetDevices(std::move(devices));
        KInputMgr::Instance().Initialize(false);
        KInputMgr::Instance().Poll(0.0f);
        App.RegisterEngineControls();
        App.SetDefaultEngineBindings();
        App.StartConsole();
    }
    void TearDown() override
    {
        KMenuMgr::Destroy();
        KInputMgr::Destroy();
        KControlMgr::Destroy();
        KConsole::SetEcho(true);
        KApplication::Register(nullptr);
        KApplication::SetQuitting(false);
    }
    // Presses a key for one engine frame (poll, controls, engine keys, console), then lets go.
    void Press(int code)
    {
        Devices->Keys[code] = 0x80;
        Frame();
        Devices->Keys[code] = 0;
        // The frame with the key up lets the next Press of the same key count as a new press.
        Frame();
    }
    void Frame()
    {
        App.RealTime += 0.016f;
        KInputMgr::Instance().Poll(0.016f);
        KControlMgr::Instance().Update(0.016f, App.RealTime, 1);
        App.RunEngineControls();
        // Asked after the engine controls have run, so a press that closes the console in this
        // frame is not also handed to it as typing.
        if (App.IsConsoleOpen())
            App.GetConsole()->HandleKeys(KInputMgr::Instance(), App.RealTime);
    }

    KTempFolder UserRoot;
    // Members are built in order: the folder, the variable that names it, then App, which so finds
    // the variable set for its whole life.
    KScopedEnv UserRootVariable{"KILN_USER_ROOT", UserRoot.Str()};
    ControlsApp App;
    KNullInputDevices* Devices = nullptr;
};

TEST_F(ConsoleControlsTest, TheKeyLeftOfOneOpensAndClosesEscapeOnlyCloses)
{
    const int grave = 41, escape = 1;
    Press(grave);
    EXPECT_TRUE(App.IsConsoleOpen());
    EXPECT_TRUE(App.IsPaused());
    EXPECT_TRUE(App.PointerFree);
    EXPECT_EQ(1, App.PauseCount);
    Press(grave);
    EXPECT_FALSE(App.IsConsoleOpen());
    EXPECT_FALSE(App.IsPaused());
    EXPECT_FALSE(App.PointerFree);
    EXPECT_EQ(0, App.PauseCount);
    Press(escape);
    EXPECT_FALSE(App.IsConsoleOpen()) << "Pause does not open the console";
    Press(148); // Kanji, the key's other binding
    EXPECT_TRUE(App.IsConsoleOpen());
    Press(escape);
    EXPECT_FALSE(App.IsConsoleOpen());
}

TEST_F(ConsoleControlsTest, TheBindingsMenuAndDemoModeKeepItClosed)
{
    struct Case {
        bool KeyBlocked, Demo, AllowedInDemo, Opens;
    };
    const Case cases[] = {
        {true, false, false, false},
        {false, true, false, false},
        {false, true, true, true},
        {false, false, false, true},
    };
    for (const Case& c : cases) {
        App.ConsoleKeyBlocked = c.KeyBlocked;
        App.DemoMode = c.Demo;
        App.AllowInDemo = c.AllowedInDemo;
        Press(41);
        EXPECT_EQ(c.Opens, App.IsConsoleOpen()) << c.KeyBlocked << c.Demo << c.AllowedInDemo;
        // Closes the console again, since the next case's key press would otherwise close it
        // instead of trying to open it.
        if (App.IsConsoleOpen())
            App.GetConsole()->Toggle();
    }
}

TEST_F(ConsoleControlsTest, EditModeClosesTheConsoleAndKeepsOnePauseOfItsOwn)
{
    App.Fullscreen = false;
    Press(41);
    ASSERT_TRUE(App.IsConsoleOpen());
    App.ToggleEditMode();
    EXPECT_FALSE(App.IsConsoleOpen());
    // The count stays at 1 because the console gives up its pause while edit mode takes one; the
    // second toggle returns that one and reaches 0.
    EXPECT_EQ(1, App.PauseCount);
    App.ToggleEditMode();
    EXPECT_EQ(0, App.PauseCount);
    EXPECT_FALSE(App.IsPaused());
}

TEST_F(ConsoleControlsTest, TypingWhileOpenReachesTheLineAndNotWhileClosed)
{
    // If this key had reached the closed console, the last check would read "aa". The opening key
    // must leave no character either.
    Press(30); // a, console closed
    EXPECT_EQ(0, App.GetConsole()->GetInput().GetLength());
    Press(41);
    Press(30);
    EXPECT_STREQ("a", App.GetConsole()->GetInput().GetText());
}

} // namespace
