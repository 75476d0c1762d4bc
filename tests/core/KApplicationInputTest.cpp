// The application's input: the engine's and the game's controls, the engine
// keys of the frame, and the bindings file across runs.
#include "console/KConsole.h"
#include "game/GameApplication.h"
#include "input/KControlMgr.h"
#include "input/KInputMgr.h"
#include "platform/KPlatformEvents.h"
#include "platform/input/KNullInputDevices.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The using declaration makes RunEngineControls public, so a test can run that one step without
// the main loop. The game name also picks the folder under the user root, hence InputTest/Config
// in the database test.
class EngineKeysApplication : public KApplication {
public:
    const char* GetGameName() override { return "InputTest"; }
    using KApplication::RunEngineControls;
};

class ApplicationInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KApplication::SetQuitting(false);
        KInputMgr::Destroy();
        KControlMgr::Destroy();
    }
    void TearDown() override
    {
        KInputMgr::Destroy();
        KControlMgr::Destroy();
        KApplication::SetQuitting(false);
        // An application is a local of the test body and is already destroyed here, so the
        // registration must not go on pointing at it.
        KApplication::Register(nullptr);
    }

    KNullInputDevices* UseNullDevices()
    {
        auto devices = std::make_unique<KNullInputDevices>();
        // The raw pointer is taken before the move, because the input manager owns the devices
        // from then on. It is good only while the manager keeps them.
        KNullInputDevices* raw = devices.get();
        KInputMgr::Instance().SetDevices(std::move(devices));
        KInputMgr::Instance().Initialize(false);
        // This first poll happens before a test sets a key, so that a key set later shows up as a
        // change.
        KInputMgr::Instance().Poll(0.0f);
        return raw;
    }

    // One engine frame's input work: the poll, the phase 1 controls, the engine keys.
    void Frame(EngineKeysApplication& app)
    {
        KInputMgr::Instance().Poll(0.016f);
        KControlMgr::Instance().Update(0.016f, 1.0f, 1);
        app.RunEngineControls();
    }
};

TEST_F(ApplicationInputTest, TheGamesGroupComesFirstWithItsStickAndDefaults)
{
    GameApplication game;
    game.RegisterEngineControls();
    game.SetDefaultEngineBindings();
    const auto& groups = KControlMgr::Instance().GetGroups();
    ASSERT_EQ(4u, groups.size());
    const char* order[] = {"Gameplay", "General", "Utility", "Menus"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_STREQ(order[i], KNameText(groups[i].name));
    EXPECT_FALSE(groups[0].engineFrame);
    EXPECT_TRUE(groups[0].rebindable);
    EXPECT_FALSE(groups[1].rebindable);
    KControl* fire = KControlMgr::Instance().FindControl(KName("Gameplay"), KName("Fire"));
    ASSERT_TRUE(fire);
    EXPECT_EQ(16u, fire->bindings.size());
    EXPECT_EQ(KBinding::Button(KDeviceKeyboard, 18), fire->bindings.front());
    EXPECT_EQ(KBinding::Button(KDeviceJoystick, 1), fire->bindings.back());
    // Keys shared with the menus stay in both groups.
    KControl* navUp = KControlMgr::Instance().FindControl(KName("Menus"), KName("NavUp"));
    EXPECT_EQ(7u, navUp->bindings.size());
    // The game is still alive here, while TearDown runs only after it is destroyed.
    KApplication::Register(nullptr);
}

TEST_F(ApplicationInputTest, AltEnterTogglesFullscreenAndTheScreenshotKeyRequestsOne)
{
    EngineKeysApplication app;
    app.RegisterEngineControls();
    app.SetDefaultEngineBindings();
    KNullInputDevices* devices = UseNullDevices();
    app.Fullscreen = false;
    devices->Keys[56] = 0x80; // left Alt
    Frame(app);
    EXPECT_FALSE(app.Fullscreen);
    devices->Keys[28] = 0x80;
    Frame(app);
    EXPECT_TRUE(app.Fullscreen);
    Frame(app);
    EXPECT_TRUE(app.Fullscreen) << "held keys do not toggle again";
    devices->Keys[28] = 0;
    devices->Keys[56] = 0;
    devices->Keys[156] = 0x80; // keypad Enter alone does nothing
    Frame(app);
    EXPECT_TRUE(app.Fullscreen);

    EXPECT_FALSE(app.ScreenshotRequested);
    devices->Keys[88] = 0x80; // F12
    Frame(app);
    EXPECT_TRUE(app.ScreenshotRequested);
}

TEST_F(ApplicationInputTest, AWindowsKeyReleasesTheMouseOnlyWhenWindowed)
{
    EngineKeysApplication app;
    app.RegisterEngineControls();
    KNullInputDevices* devices = UseNullDevices();
    KInputMgr::Instance().SetExclusive(true);
    app.Fullscreen = true;
    devices->Keys[219] = 0x80;
    Frame(app);
    EXPECT_TRUE(devices->MouseExclusive);
    // One frame with the key up separates the two presses, so the release of the mouse can only
    // come from 220 in windowed mode.
    devices->Keys[219] = 0;
    Frame(app);
    app.Fullscreen = false;
    devices->Keys[220] = 0x80;
    Frame(app);
    EXPECT_FALSE(devices->MouseExclusive);
    KInputMgr::Instance().Reacquire();
    EXPECT_TRUE(devices->MouseExclusive) << "activation takes the mouse again";
}

TEST_F(ApplicationInputTest, AnOversizedControllerDatabaseIsReadInPartAndNamedOnceInTheConsole)
{
    KTempFolder root;
    KScopedEnv userRoot("KILN_USER_ROOT", root.Str());
    const std::filesystem::path db = root.GetPath() / "InputTest" / "Config" / "gamecontrollerdb.txt";
    KWriteFileText(db, "# a database grown huge\n");
    // truncate lengthens the file to 2^30 bytes, 1 GB, without writing them, so the test stays
    // quick; the added part reads as zeros.
    ASSERT_EQ(0, truncate(db.c_str(), off_t(1) << 30));
    KConsole::SetEcho(false);
    KConsole::ClearLines();
    EngineKeysApplication app;
    app.InitializeInput();
    app.InitializeInput(); // a menu that lists the devices starts input again
    int said = 0;
    // A line adds 1 only if it holds both texts, so two starts that each complained would give 2.
    for (const std::string& line : KConsole::RecentLines())
        said += line.find("gamecontrollerdb.txt") != std::string::npos && line.find("first 4 MB") != std::string::npos;
    KConsole::SetEcho(true);
    EXPECT_EQ(1, said);
    EXPECT_EQ(uintmax_t(1) << 30, std::filesystem::file_size(db));
}

class BindingsRunTest : public ApplicationInputTest {
protected:
    // Each call is a full run with its own application, ended by the frame limit in the
    // environment. The quitting flag is static and the game is local, so the flag and the
    // registration are reset before the next call.
    void RunFrames(int frames)
    {
        KScopedEnv quitAfter("KILN_QUIT_AFTER_FRAMES", std::to_string(frames));
        GameApplication game;
        KApplication::Register(&game);
        game.SetEventQueue(std::make_unique<KNullEventQueue>());
        KApplication::Run({}, &game);
        KApplication::SetQuitting(false);
        KApplication::Register(nullptr);
    }
    std::filesystem::path BindingsPath() const
    {
        return Root.GetPath() / "Mirelight" / "Config" / "ControlBindings.bnd";
    }
    // Declared before UserRoot because members are built in this order and UserRoot reads its
    // path. Both last for the whole test, so a later run finds the file of an earlier one.
    KTempFolder Root;
    KScopedEnv UserRoot{"KILN_USER_ROOT", Root.Str()};
};

TEST_F(BindingsRunTest, ABindingEditedBetweenRunsIsReadAndSavedAgain)
{
    RunFrames(2);
    std::string bytes = KReadFileText(BindingsPath());
    ASSERT_EQ(0u, bytes.find(".bnd"));
    // The screenshot key F12 (88) becomes F1 (59) in the saved file.
    const std::string f12 = std::string("\x01\0\0\0\x01\0\0\0\x58\0\0\0", 12);
    // The search starts at the name so that equal bytes belonging to an earlier control are not
    // taken. The pattern is three little-endian 32-bit values, 1, 1 and 88, so offset 8 is the low
    // byte of the key code, and the file keeps its length.
    size_t at = bytes.find(f12, bytes.find("Screenshot"));
    ASSERT_NE(std::string::npos, at);
    bytes[at + 8] = 59;
    KWriteFileText(BindingsPath(), bytes);
    RunFrames(2);
    std::string again = KReadFileText(BindingsPath());
    // Had the second run ignored the edit and saved the defaults, the byte at offset 8 would be 88
    // again.
    EXPECT_EQ(bytes, again);
}

TEST_F(BindingsRunTest, ADamagedFileLeavesTheGameRunningAndIsKeptAsItIs)
{
    RunFrames(2);
    // The first run had no file to read, so good holds the defaults; that makes it the right
    // comparison once the file is removed.
    const std::string good = KReadFileText(BindingsPath());
    const std::string damaged = good.substr(0, good.size() / 2);
    KWriteFileText(BindingsPath(), damaged);
    RunFrames(2);
    EXPECT_EQ(damaged, KReadFileText(BindingsPath())) << "the player's file is theirs to mend";
    std::filesystem::remove(BindingsPath());
    RunFrames(2);
    EXPECT_EQ(good, KReadFileText(BindingsPath())) << "without it, the defaults are written again";
}

} // namespace
