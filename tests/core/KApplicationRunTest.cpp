// Whole runs of the loop: start-up, frames, the quit request, the files at exit.
#include "config/KSettings.h"
#include "core/KApplication.h"
#include "platform/KPlatformEvents.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Both overrides count the call and then pass it on to KApplication, so the real loop work still
// runs. The game name is also the folder that ConfigPath looks in; the two must stay the same.
class FrameCountingApplication : public KApplication {
public:
    const char* GetGameName() override { return "RunTest"; }
    void Tick() override
    {
        ++Ticks;
        KApplication::Tick();
    }
    void Render() override
    {
        ++Renders;
        KApplication::Render();
    }
    int Ticks = 0;
    int Renders = 0;
};

class RunTest : public ::testing::Test {
protected:
    // The quitting flag is static and outlives an application object. It is cleared here and after
    // a run, or the next loop would begin already quitting.
    void SetUp() override { KApplication::SetQuitting(false); }
    void TearDown() override
    {
        KApplication::SetQuitting(false);
        KApplication::Register(nullptr);
    }

    // Runs one whole session of `frames` frames and returns the application's counts.
    std::pair<int, int> RunFrames(int frames)
    {
        // The frame limit has to be in the environment before Run starts, since this is what ends
        // the loop.
        KScopedEnv quitAfter("KILN_QUIT_AFTER_FRAMES", std::to_string(frames));
        FrameCountingApplication app;
        KApplication::Register(&app);
        app.SetEventQueue(std::make_unique<KNullEventQueue>());
        KApplication::Run({}, &app);
        KApplication::SetQuitting(false);
        return {app.Ticks, app.Renders};
    }

    std::filesystem::path ConfigPath() const { return Root.GetPath() / "RunTest" / "Config" / "Config.ini"; }

    // Root must stay declared above UserRoot, whose initializer reads its path.
    KTempFolder Root;
    KScopedEnv UserRoot{"KILN_USER_ROOT", Root.Str()};
};

TEST_F(RunTest, RunsTheRequestedFramesAndWritesTheConfigAtExit)
{
    auto [ticks, renders] = RunFrames(30);
    EXPECT_EQ(30, renders);
    EXPECT_EQ(30, ticks); // one variable tick per frame
    std::string config = KReadFileText(ConfigPath());
    // Position 0 means the file begins with this line; the checks below accept any position.
    EXPECT_EQ(0u, config.find("UploadStats: true\r\n"));
    EXPECT_NE(std::string::npos, config.find("SessionID: 1\r\n"));
    EXPECT_NE(std::string::npos, config.find("ShowInitialSetup: false\r\n"));
    EXPECT_NE(std::string::npos, config.find("LastPlayedVersion: Base Release\r\n"));
    auto folderPermissions = std::filesystem::status(ConfigPath().parent_path()).permissions();
    EXPECT_EQ(std::filesystem::perms::owner_all, folderPermissions);
}

TEST_F(RunTest, AnEditedValueSurvivesTheNextRun)
{
    RunFrames(2);
    std::string config = KReadFileText(ConfigPath());
    size_t at = config.find("Tate: 0");
    // A fatal check, because replace at npos would throw.
    ASSERT_NE(std::string::npos, at);
    config.replace(at, 7, "Tate: 3");
    KWriteFileText(ConfigPath(), config);
    RunFrames(2);
    config = KReadFileText(ConfigPath());
    EXPECT_NE(std::string::npos, config.find("Tate: 3\r\n"));
    EXPECT_NE(std::string::npos, config.find("SessionID: 2\r\n"));
}

TEST_F(RunTest, AGarbageConfigIsReplacedByAValidOneAtExit)
{
    // The explicit length keeps the bytes after the embedded zero; without it the string would end
    // after 9. The 25 bytes are 24 written characters and the literal's closing zero.
    KWriteFileText(ConfigPath(), std::string("\x01\x02garbage\0[Video]\nTate=2", 25) + std::string(4000, '#'));
    RunFrames(2);
    std::string config = KReadFileText(ConfigPath());
    EXPECT_EQ(0u, config.find("UploadStats: true\r\n"));
    EXPECT_NE(std::string::npos, config.find("[Editor]\r\nWidth: 480\r\nHeight: 640\r\n"));
}

} // namespace
