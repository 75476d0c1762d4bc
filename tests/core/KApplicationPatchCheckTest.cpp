// The application's patch check as the player meets it: the checking screen,
// the answer, the message when the service cannot be reached, asking again,
// "donotpatch", and the updater started at exit from the packages alone.
#include "core/KApplication.h"
#include "content/KStreamMgr.h"
#include "menu/KMenuMgr.h"
#include "menu/KMessageMenu.h"
#include "menu/KUpdateMenu.h"
#include "online/KPatchCheck.h"
#include "platform/KPlatformProcess.h"
#include "tests/content/KPackageBytes.h"
#include "tests/menu/KMenuTestSupport.h"
#include "tests/support/KScriptedTcpServer.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

class PatchCheckApplication : public KApplication {
public:
    const char* GetGameName() override { return "PatchCheckTest"; }
    KFont* GetMenuFont() override { return Font.get(); }
    using KApplication::PollPatchCheck;
    std::unique_ptr<KFont> Font;
};

std::string Reply(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// The engine's own release is "Base Release".
const std::string kNewer = R"(<patchinfo latest="R2" />
<release name="R1" path="r1" previous="Base Release"><file name="Engine.npk" checksum="0000abcd" /></release>
<release name="R2" path="r2" previous="R1"><file name="Engine.npk" /></release>)";
// The latest release is the one installed, so there is nothing to fetch. In kNewer the previous
// attributes form a chain instead, from Base Release to R1 to R2.
const std::string kCurrent = R"(<patchinfo latest="Base Release" />)";

class PatchCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KApplication::SetQuitting(false);
        KMenuMgr::Destroy();
        KApplication::Register(&App);
        KStreamMgr::Destroy();
        // The metrics file must exist and its folder must be a stream source before the font below
        // is made from the name menu.uv.
        KWriteFileText(Root.GetPath() / "menu.uv", KMenuTestMetrics());
        KStreamMgr::Instance().AddFolder((Root.Str() + "/").c_str());
        App.Font = std::make_unique<KFont>("PatchCheckPage", nullptr, "menu.uv", "PatchCheckMod", nullptr);
        App.WebServiceHost = "127.0.0.1";
        App.WebServiceUser = KName("kiln_client");
        App.WebServicePassword = "secret";
    }
    void TearDown() override
    {
        // Requests still running are waited for first, so that none of them outlives the objects
        // of the test.
        WaitForHttpRequests();
        KMenuMgr::Destroy();
        App.Font.reset();
        KStreamMgr::Destroy();
        KApplication::Register(nullptr);
        KApplication::SetQuitting(false);
    }
    // The loop's share of the patch check and the menus, one frame of it.
    void Frame()
    {
        // Menu time is this counter and not the clock: 20 frames add 20 * 0.05 = 1 second for the
        // fades, however quickly they run.
        Time += 0.05f;
        App.RealTime = Time;
        KMenuMgr::Instance().Update(Time);
        // Polling comes before showing, so an answer taken up in this frame can reach the menus in
        // the same one.
        App.PollPatchCheck();
        App.ShowPendingUpdateMenu();
    }
    // Frames until the top menu is of type T, for at most ten seconds.
    template <typename T> T* FramesUntilTop()
    {
        // The limit is in clock time because the answer comes from another thread and a socket,
        // whose pace the frame counter does not set. On a timeout the result is null, which the
        // callers assert on.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            Frame();
            if (auto* menu = dynamic_cast<T*>(KMenuMgr::Instance().GetTop()))
                return menu;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return nullptr;
    }
    // Frames until the check has an outcome and a second has passed for the fades.
    void FramesUntilAnswered()
    {
        // No frame runs during this wait, so the menus see the outcome only in the loop after it.
        // With no check at all the wait ends at once.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (App.PatchCheck && App.PatchCheck->GetOutcome() == KPatchCheck::Outcome::Running &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (int i = 0; i < 20; ++i)
            Frame();
    }
    void CloseMenus()
    {
        KMenuMgr::Instance().CloseAllMenus(0);
        for (int i = 0; i < 20; ++i)
            Frame();
    }

    // Members are built in this order: the folder first, then the two variables that name it, and
    // the application after them. TMPDIR points there too, which puts the updater's working folder
    // inside the test's own.
    KTempFolder Root;
    KScopedEnv UserRoot{"KILN_USER_ROOT", Root.Str()};
    KScopedEnv Temp{"TMPDIR", Root.Str()};
    PatchCheckApplication App;
    float Time = 0.0f;
};

TEST_F(PatchCheckTest, AskingAgainShowsTheStoredAnswerWithoutANewQuery)
{
    KScriptedTcpServer server({{Reply(kNewer), 0.0, ""}});
    App.WebServicePort = server.Port();
    App.RequestPatchInfo(true);
    EXPECT_NE(nullptr, dynamic_cast<KUpdateWaitingMenu*>(App.UpdateWaitingMenu));
    KUpdateMenu* answer = FramesUntilTop<KUpdateMenu>();
    ASSERT_NE(nullptr, answer);
    EXPECT_TRUE(answer->UpdateAvailable);
    EXPECT_TRUE(App.PatchOnExit);
    EXPECT_EQ(1, KMenuMgr::Instance().GetDepth()) << "the answer took the checking screen's place";

    CloseMenus();
    App.RequestPatchInfo(true);
    answer = FramesUntilTop<KUpdateMenu>();
    ASSERT_NE(nullptr, answer);
    EXPECT_TRUE(answer->UpdateAvailable);
    EXPECT_EQ(1, KMenuMgr::Instance().GetDepth());
    WaitForHttpRequests();
    // Two asks but one request: the second answer came from the check already held. The requests
    // are waited for before counting, so a late one would be included.
    ASSERT_EQ(1u, server.Requests().size());
    EXPECT_EQ(0u, server.Requests()[0].find("GET /kiln/patches/basegame/RemotePatchInfo.xml HTTP/1.1\r\n"));
}

TEST_F(PatchCheckTest, AskingWhileTheCheckRunsKeepsTheCheckingScreen)
{
    // The reply follows after a wait of 0.5, which keeps the check running through both asks; the
    // frames between them take far less.
    KScriptedTcpServer server({{"", 0.5, Reply(kCurrent)}});
    App.WebServicePort = server.Port();
    App.RequestPatchInfo(true);
    Frame();
    App.RequestPatchInfo(true);
    Frame();
    EXPECT_EQ(1, KMenuMgr::Instance().GetDepth());
    EXPECT_NE(nullptr, dynamic_cast<KUpdateWaitingMenu*>(KMenuMgr::Instance().GetTop()));
    KUpdateMenu* answer = FramesUntilTop<KUpdateMenu>();
    ASSERT_NE(nullptr, answer);
    EXPECT_FALSE(answer->UpdateAvailable);
    EXPECT_FALSE(App.PatchOnExit);
    WaitForHttpRequests();
    EXPECT_EQ(1u, server.Requests().size());
}

TEST_F(PatchCheckTest, AnUnreachableServiceIsToldToThePlayerWhoAskedOnly)
{
    // Nothing listens on this port, so the connection is refused instead of running into a time
    // limit.
    App.WebServicePort = KClosedLoopbackPort();
    App.RequestPatchInfo(false); // the start-up check
    FramesUntilAnswered();
    EXPECT_EQ(KPatchCheck::Outcome::Unreachable, App.PatchCheck->GetOutcome());
    EXPECT_EQ(0, KMenuMgr::Instance().GetDepth()) << "an automatic check shows nothing";

    App.RequestPatchInfo(true); // the title's "Update"
    ASSERT_NE(nullptr, FramesUntilTop<KMessageMenu>());
    // FramesUntilTop returns as soon as the message is on top, so a second of frames passes before
    // the depth is read, to let the change of menus finish.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(1, KMenuMgr::Instance().GetDepth()) << "the message replaced the checking screen";
    EXPECT_EQ(nullptr, App.UpdateWaitingMenu);
    EXPECT_FALSE(App.PatchOnExit);
}

TEST_F(PatchCheckTest, AServiceThatStopsAnsweringEndsInTheMessage)
{
    // No answer within the idle limit, or a server that closes without one.
    KScriptedTcpServer server({{"", 0.0, ""}});
    App.WebServicePort = server.Port();
    App.RequestPatchInfo(true);
    ASSERT_NE(nullptr, FramesUntilTop<KMessageMenu>());
}

TEST_F(PatchCheckTest, AClosedCheckingScreenIsForgotten)
{
    KScriptedTcpServer server({{"", 0.5, Reply(kCurrent)}});
    App.WebServicePort = server.Port();
    App.RequestPatchInfo(true);
    Frame();
    CloseMenus(); // the player went back before the answer came
    // The pointer has to be cleared with the menu, otherwise the answer that arrives later would
    // act on a screen that no longer exists.
    EXPECT_EQ(nullptr, App.UpdateWaitingMenu);
    FramesUntilAnswered();
    EXPECT_EQ(0, KMenuMgr::Instance().GetDepth()) << "no update, and nobody waiting for the answer";
}

TEST_F(PatchCheckTest, DoNotPatchKeepsThePendingUpdateFromStartingTheUpdater)
{
    KScriptedTcpServer server({{Reply(kNewer), 0.0, ""}});
    App.WebServicePort = server.Port();
    App.RequestPatchInfo(false);
    ASSERT_NE(nullptr, FramesUntilTop<KUpdateMenu>()) << "an available update is offered after an automatic check";
    EXPECT_TRUE(App.PatchOnExit);
    EXPECT_TRUE(App.ExecuteCommand({"donotpatch"}));
    EXPECT_FALSE(App.PatchOnExit);
    CloseMenus();
    // The stored answer still offers the update, but showing it must not set PatchOnExit again.
    App.RequestPatchInfo(true);
    ASSERT_NE(nullptr, FramesUntilTop<KUpdateMenu>());
    EXPECT_FALSE(App.PatchOnExit) << "showing the answer again does not undo it";
}

// The updater stand-in records its argument and what arrived on its input.
const char* const kRecordingUpdater = "#!/bin/sh\n{ echo \"$1\"; cat; } > \"${1%/*}/seen.tmp\"\n"
                                      "mv \"${1%/*}/seen.tmp\" \"${1%/*}/seen.txt\"\n";

// These tests use no server: the check is filled in by hand and LaunchUpdater is called directly,
// so they cover the start of the updater and its working folder alone.
class UpdaterLaunchTest : public PatchCheckTest {
protected:
    // An answered check with an update, as the request thread leaves it.
    void AnswerWithUpdate()
    {
        auto check = std::make_shared<KPatchCheck>();
        check->InstalledRelease = App.GetReleaseName();
        check->Target.Exe = "mirelight";
        check->Target.RemotePath = "basegame/";
        check->Target.LocalPath = "/games/mirelight/";
        std::string folder;
        // A failed ASSERT leaves only this helper, and the calling test goes on. The folder comes
        // back with its closing slash, so the file name is simply appended.
        ASSERT_TRUE(KPlatform::PrivateWorkFolder(folder));
        check->InstructionPath = folder + "LocalPatchInfo.xml";
        check->OnPatchInfo(kNewer.c_str(), kNewer.size());
        App.PatchCheck = check;
        App.PatchOnExit = true;
    }
    std::filesystem::path WorkFolder() const { return Root.GetPath() / "KILN Game Engine"; }
    // The script writes seen.tmp and then renames it, so once seen.txt exists it is complete and
    // can be read without a further wait.
    std::string WaitForSeen() const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(WorkFolder() / "seen.txt") && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return KReadFileText(WorkFolder() / "seen.txt");
    }
};

TEST_F(UpdaterLaunchTest, TheUpdaterFromThePackagesGetsTheInstructionsAndTheCredentialsOnItsInput)
{
    KWriteFileText(Root.GetPath() / "Engine.npk", KPackageBytes({{"kiln_updater", kRecordingUpdater}}));
    KStreamMgr::Instance().AddPackage((Root.Str() + "/Engine.npk").c_str());
    AnswerWithUpdate();
    App.LaunchUpdater();
    EXPECT_FALSE(App.PatchOnExit);
    // The first line is the argument, the rest came through standard input. User and password stay
    // out of the argument list, which other processes on the machine can usually read.
    EXPECT_EQ((WorkFolder() / "LocalPatchInfo.xml").string() + "\nkiln_client\nsecret\n", WaitForSeen());
    struct stat info {};
    ASSERT_EQ(0, stat((WorkFolder() / "kiln_updater").c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 0777u);
    ASSERT_EQ(0, stat(WorkFolder().c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 0777u);
}

TEST_F(UpdaterLaunchTest, ALooseFileNamedLikeTheUpdaterIsNeverRun)
{
    KWriteFileText(Root.GetPath() / "kiln_updater", kRecordingUpdater); // the first source is this folder
    AnswerWithUpdate();
    App.LaunchUpdater();
    // Something that must not happen gives no signal to wait for, so the test allows a fixed time
    // in which a started script would have written its file.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(WorkFolder() / "kiln_updater"));
    EXPECT_FALSE(std::filesystem::exists(WorkFolder() / "seen.txt"));
}

TEST_F(UpdaterLaunchTest, AWorkingFolderSomeoneElseCouldReachIsRefused)
{
    // The link's target is never created; the link itself is enough for a refusal. The remove
    // below deletes the link and not its target.
    std::filesystem::create_directory_symlink(Root.GetPath() / "elsewhere", WorkFolder());
    std::string folder;
    EXPECT_FALSE(KPlatform::PrivateWorkFolder(folder)) << "a link";
    std::filesystem::remove(WorkFolder());
    std::filesystem::create_directory(WorkFolder());
    // perms::all is 0777, so the folder belongs to this user but is open to everyone. It is
    // accepted, yet only with its mode brought back to 0700.
    std::filesystem::permissions(WorkFolder(), std::filesystem::perms::all);
    ASSERT_TRUE(KPlatform::PrivateWorkFolder(folder)) << "ours, but open to others: closed again";
    struct stat info {};
    ASSERT_EQ(0, stat(WorkFolder().c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 0777u);
}

} // namespace
