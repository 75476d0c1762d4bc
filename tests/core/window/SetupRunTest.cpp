// The initial setup dialog and the splash screen in whole runs: what the
// dialog's answer does to the session and to Config.ini, and the splash's
// life from Startup to BeginSession.
#include "content/KStreamMgr.h"
#include "core/KApplication.h"
#include "platform/KPlatformDialogs.h"
#include "platform/KPlatformEvents.h"
#include "tests/core/window/KScriptedSetupDialog.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Mounts the fixtures folder, where "splash.bmp" stands in for the game's picture.
class SetupApplication : public KApplication {
public:
    const char* GetGameName() override { return "SetupTest"; }
    void RegisterContentSources() override
    {
        // The application's own sources are added first. The fixtures are mounted on request, so
        // most runs here have no splash picture.
        KApplication::RegisterContentSources();
        if (MountFixtures)
            KStreamMgr::Instance().AddFolder(KILN_FIXTURES_DIR "/");
    }
    void StartSession() override
    {
        // Sampled before the base class does its work, while a splash from Startup should still be
        // there.
        SplashDuringSession = GetSplash() != nullptr;
        KApplication::StartSession();
    }
    void BeginSession() override
    {
        KApplication::BeginSession();
        // Sampled after the base call, which is the step that takes the splash down and shows the
        // window.
        SplashAfterBegin = GetSplash() != nullptr;
        WindowShown = GetMainWindow() && GetMainWindow()->IsShown();
    }
    bool MountFixtures = false;
    bool SplashDuringSession = false;
    // Starts as true, unlike the others, so a run that never reaches BeginSession cannot pass the
    // check for a closed splash.
    bool SplashAfterBegin = true;
    bool WindowShown = false;
};

class SetupRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KApplication::SetQuitting(false);
        // Sorted, these give item 0 as 800x600 and item 1 as 1280x720, the indexes the scripts
        // use.
        SetDisplayModeSource([] {
            return std::vector<KPlatform::KDisplayModeRecord>{{800, 600, 32, 60}, {1280, 720, 32, 60}};
        });
    }
    void TearDown() override
    {
        SetDisplayModeSource(nullptr);
        KApplication::SetQuitting(false);
        KApplication::Register(nullptr);
    }

    // Plays one whole run with a scripted dialog and a limit on the frames, so that the run ends
    // without a person. DialogRuns belongs to the fixture and adds up over several runs in one
    // test. The quit flag is cleared at the end so that another run can follow.
    void Run(SetupApplication& app, KScriptedSetupDialog::Script script, int frames = 3)
    {
        KScopedEnv quitAfter("KILN_QUIT_AFTER_FRAMES", std::to_string(frames));
        KApplication::Register(&app);
        app.SetEventQueue(std::make_unique<KNullEventQueue>());
        app.SetSetupDialog(std::make_unique<KScriptedSetupDialog>(std::move(script), &DialogRuns));
        ExitCode = KApplication::Run({}, &app);
        KApplication::SetQuitting(false);
    }

    std::string Config() const { return KReadFileText(Root.GetPath() / "SetupTest" / "Config" / "Config.ini"); }

    // Declared before UserRoot, whose initializer reads its path. Each test gets its own folder,
    // so its first run finds no Config.ini and its later runs find the one written before.
    KTempFolder Root;
    KScopedEnv UserRoot{"KILN_USER_ROOT", Root.Str()};
    int DialogRuns = 0;
    int ExitCode = -1;
};

KSetupDialogAnswer ChooseSmallWindow(const KSetupDialogTexts&, KSetupDialogChoices& choices)
{
    choices.Selected = 0; // 800x600
    choices.Fullscreen = false;
    return KSetupDialogAnswer::Ok;
}

// The windowed size the settings held when the dialog ran.
std::string WindowedAtDialog;

// Notes the window size the settings hold while the dialog is open, in the form Config.ini uses,
// so the test can search the file for it. It then picks a different item, which would change the
// stored size if Cancel were taken for OK.
KSetupDialogAnswer Cancel(const KSetupDialogTexts&, KSetupDialogChoices& choices)
{
    const KApplication* app = KApplication::Peek();
    WindowedAtDialog = "WidthWindowed: " + std::to_string(app->WidthWindowed) +
                       "\r\nHeightWindowed: " + std::to_string(app->HeightWindowed) + "\r\n";
    choices.Selected = choices.Selected == 0 ? 1 : 0;
    choices.Fullscreen = false;
    return KSetupDialogAnswer::Cancel;
}

} // namespace

TEST_F(SetupRunTest, OkGivesTheChosenWindowSizeAndWritesIt)
{
    SetupApplication app;
    Run(app, ChooseSmallWindow);
    EXPECT_EQ(1, DialogRuns);
    EXPECT_EQ(0, ExitCode);
    EXPECT_EQ(800, app.ActualWidth);
    EXPECT_EQ(600, app.ActualHeight);
    const std::string config = Config();
    EXPECT_NE(std::string::npos, config.find("WidthWindowed: 800\r\n"));
    EXPECT_NE(std::string::npos, config.find("HeightWindowed: 600\r\n"));
    EXPECT_NE(std::string::npos, config.find("Fullscreen: false\r\n"));
    // OK also turns the setting off, which is why the next start goes straight to the game.
    EXPECT_NE(std::string::npos, config.find("ShowInitialSetup: false\r\n"));
}

TEST_F(SetupRunTest, CancelEndsTheRunWithoutAWindowAndKeepsTheDialogOn)
{
    SetupApplication app;
    // The frame limit is set high so that the end of the run comes from Cancel and not from the
    // limit.
    Run(app, Cancel, 1000);
    EXPECT_EQ(1, DialogRuns);
    EXPECT_EQ(0, ExitCode);
    EXPECT_TRUE(app.QuitRequested);
    EXPECT_FALSE(app.WindowShown);
    const std::string config = Config();
    ASSERT_FALSE(config.empty()) << "the settings are written even after Cancel";
    EXPECT_NE(std::string::npos, config.find("ShowInitialSetup: true\r\n"));
    // Cancel stores nothing the player changed.
    EXPECT_NE(std::string::npos, config.find(WindowedAtDialog)) << WindowedAtDialog;
}

TEST_F(SetupRunTest, TheDialogShowsOnlyWhileShowInitialSetupIsOn)
{
    {
        // Each application lives in its own block and is gone before the next one starts; what
        // carries over is Config.ini.
        SetupApplication first;
        Run(first, ChooseSmallWindow);
    }
    {
        SetupApplication second;
        Run(second, ChooseSmallWindow);
    }
    // The second run read the setting that the first had written as false, so its dialog was not
    // played.
    EXPECT_EQ(1, DialogRuns);

    // Set back on by hand: shown again at the next start.
    std::string config = Config();
    const size_t at = config.find("ShowInitialSetup: false");
    ASSERT_NE(std::string::npos, at);
    // 23 is the length of the text found, "ShowInitialSetup: false"; the rest of the file is kept.
    config.replace(at, 23, "ShowInitialSetup: true");
    KWriteFileText(Root.GetPath() / "SetupTest" / "Config" / "Config.ini", config);
    SetupApplication third;
    Run(third, ChooseSmallWindow);
    EXPECT_EQ(2, DialogRuns);
}

TEST_F(SetupRunTest, TheSplashShowsFromStartupUntilBeginSession)
{
    SetupApplication app;
    // Makes splash.bmp available; the next test leaves this off.
    app.MountFixtures = true;
    Run(app, ChooseSmallWindow);
    EXPECT_TRUE(app.SplashDuringSession);
    EXPECT_FALSE(app.SplashAfterBegin);
    EXPECT_TRUE(app.WindowShown);
}

TEST_F(SetupRunTest, NoSplashPictureMeansNoSplashAndNoErrorBox)
{
    int boxes = 0;
    // Boxes on other subjects are let through uncounted. The observer refers to a local counter,
    // so it is removed right after the run.
    KPlatform::SetMessageBoxObserver([&](const std::string&, const std::string& text) {
        if (text.find("splash") != std::string::npos)
            ++boxes;
    });
    SetupApplication app;
    Run(app, ChooseSmallWindow);
    KPlatform::SetMessageBoxObserver(nullptr);
    EXPECT_FALSE(app.SplashDuringSession);
    EXPECT_TRUE(app.WindowShown);
    EXPECT_EQ(0, boxes);
}
