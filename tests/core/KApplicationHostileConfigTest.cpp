// Whole sessions against Config.ini files a person (or an attacker) might
// leave: each row prepares the file, runs the real start-up, a few frames and
// the save at exit, and checks what the session did and what the file became.
#include "console/KConsole.h"
#include "core/KApplication.h"
#include "platform/KPlatform.h"
#include "platform/KPlatformEvents.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class HostileApplication : public KApplication {
public:
    const char* GetGameName() override { return "HostileTest"; }
    const char* GetUserFolderName() override { return "HostileTest"; }
};

// What one row's steps share. Config is set before Prepare runs; App is still null then, and
// Console is filled only after the run, so both are for Check alone.
struct Session {
    fs::path Root;
    fs::path Config; // Root/HostileTest/Config/Config.ini
    HostileApplication* App = nullptr;
    std::vector<std::string> Console;

    // Reads the file anew at each call, so a check sees what the save left on disk.
    std::string Text() const { return KReadFileText(Config); }
    bool Said(const std::string& words) const
    {
        for (const std::string& line : Console)
            if (line.find(words) != std::string::npos)
                return true;
        return false;
    }
};

// One row of the table: Prepare puts something at the settings path, then a session runs, then
// Check looks at the session and the disk.
struct HostileCase {
    const char* Name;
    std::function<void(Session&)> Prepare;
    std::function<void(Session&)> Check;
    // A frame of billions of steps is ended the way a person ends it: SIGTERM.
    bool NeedsSignal = false;
};

mode_t ModeOf(const fs::path& path)
{
    // lstat describes a link itself, not its target. The mask keeps the permission bits and drops
    // the file type.
    struct stat info {};
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// The setup dialog's OK would store a size of its own over the one being tested.
const std::string kNoSetupDialog = "ShowInitialSetup: false\r\n";

void WriteConfig(Session& s, const std::string& text) { KWriteFileText(s.Config, text); }

auto Content(std::string text)
{
    // Captures the text by value, because the returned step is stored in a table that lives far
    // longer than the argument.
    return [text](Session& s) { WriteConfig(s, text); };
}

auto Saved(std::vector<std::string> lines)
{
    return [lines](Session& s) {
        std::string text = s.Text();
        // The line break pins the end of the value, so "SessionID: 1" is not satisfied by
        // "SessionID: 12". The saved file may hold other settings as well; only the listed ones
        // are looked for.
        for (const std::string& line : lines)
            EXPECT_NE(std::string::npos, text.find(line + "\r\n")) << "missing " << line;
    };
}

bool QuitHandlerInstalled()
{
    // A null new action makes sigaction report the current handler without changing it. Under the
    // default action SIGTERM would end the whole test program.
    struct sigaction current {};
    sigaction(SIGTERM, nullptr, &current);
    return current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
}

// Sends SIGTERM to this process once the engine's handler is there and the
// delay has passed, unless the session ends first.
class QuitSignaller {
public:
    explicit QuitSignaller(bool enabled)
    {
        if (!enabled)
            return;
        // Started in the body, not in an initialiser, because Lock, Wake and Done are declared
        // after Worker and must exist before the thread uses them.
        Worker = std::thread([this] {
            // Held throughout except inside wait_for, so Done is read only under the lock.
            std::unique_lock<std::mutex> lock(Lock);
            const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
            while (!Done) {
                if (std::chrono::steady_clock::now() >= due && QuitHandlerInstalled()) {
                    kill(getpid(), SIGTERM);
                    return;
                }
                // Nothing announces that the handler has been installed, so the thread looks again
                // every 20 ms. The destructor's notify cuts the wait short.
                Wake.wait_for(lock, std::chrono::milliseconds(20));
            }
        });
    }
    ~QuitSignaller()
    {
        {
            // Setting Done under the lock means the worker either sees it before it waits or is
            // already waiting and gets woken.
            std::lock_guard<std::mutex> guard(Lock);
            Done = true;
        }
        Wake.notify_all();
        // The join comes before the check below; otherwise the worker could still send its signal
        // after the check. Without NeedsSignal no thread was started and there is nothing to join.
        if (Worker.joinable())
            Worker.join();
        // A signal that arrived as the session ended must not end the next one.
        if (KPlatform::IsQuitSignalled()) {
            // The event is thrown away; the poll is made for its effect on the pending quit.
            KEvent event;
            KCreateSdlEventQueue()->Poll(event);
        }
    }

private:
    std::thread Worker;
    std::mutex Lock;
    std::condition_variable Wake;
    bool Done = false;
};

// Gives the number of a process that has already ended, for naming a temporary file its writer can
// no longer finish. _exit keeps the child from flushing buffers or running exit handlers copied
// from the test program, and waitpid reaps it so that the number is free.
pid_t DeadPid()
{
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

const std::vector<HostileCase>& Cases()
{
    // Each row is a name, a Prepare step and a Check; the name also becomes the test name. Two
    // rows set NeedsSignal, for frame rates that make a single frame endless in practice. In the
    // first row the setting must be found at position 0, so the byte order mark is gone from the
    // saved file while the opt-out was still understood.
    static const std::vector<HostileCase> cases = {
        {"byte order mark keeps the statistics opt-out", Content("\xEF\xBB\xBFUploadStats: false\r\n"),
         [](Session& s) { EXPECT_EQ(0u, s.Text().find("UploadStats: false\r\n")); }},
        {"huge FixedGameFPS is brought to its largest", Content("FixedGameFPS: 1e9\r\n"),
         Saved({"FixedGameFPS: 1000.000000", "SessionID: 1"}), true},
        {"tiny FixedEngineFPS is brought to one frame a second",
         Content("FixedEngineFPS: 1e-30\r\nFixedGameFPS: 60\r\n"), Saved({"FixedGameFPS: 60.000000", "SessionID: 1"}),
         true},
        {"huge FixedEngineFPS", Content("FixedEngineFPS: 1e9\r\nFixedGameFPS: 60\r\n"), Saved({"SessionID: 1"})},
        {"huge MinGameFPS", Content("MinGameFPS: 1e9\r\nFixedGameFPS: 60\r\n"), Saved({"SessionID: 1"})},
        {"SessionID past the range saturates", Content("SessionID: 99999999999\r\nLastPlayedVersion: Base Release\r\n"),
         Saved({"SessionID: 2147483647"})},
        {"SessionID at the top stays there", Content("SessionID: 2147483647\r\nLastPlayedVersion: Base Release\r\n"), Saved({"SessionID: 2147483647"})},
        {"SessionID at the bottom counts up", Content("SessionID: -2147483648\r\nLastPlayedVersion: Base Release\r\n"),
         Saved({"SessionID: -2147483647"})},
        {"a window a hundred million wide fits the desktop",
         Content(kNoSetupDialog + "[Video]\r\nWidthWindowed: 100000000\r\nFullscreen: false\r\n"),
         [](Session& s) {
             EXPECT_GE(s.App->ActualWidth, 1);
             // The width is cut to the desktop for this session only; the file keeps the large
             // number.
             EXPECT_LE(s.App->ActualWidth, s.App->DesktopWidth);
             EXPECT_FALSE(s.Said("render device cannot be created"));
             Saved({"WidthWindowed: 100000000"})(s); // the person's value is theirs to change
         }},
        {"a refused fullscreen falls back to a bounded window", Content("[Video]\r\nWidthWindowed: 100000000\r\n"),
         [](Session& s) {
             // The limit here is the fixed 16384, not the desktop width as in the row above.
             EXPECT_LE(s.App->ActualWidth, 16384);
             EXPECT_FALSE(s.Said("render device cannot be created"));
         }},
        {"the most negative width is the smallest window",
         Content(kNoSetupDialog + "[Video]\r\nWidthWindowed: -2147483648\r\nFullscreen: false\r\n"),
         [](Session& s) {
             // A width that is too small is replaced in the file as well, unlike one that is too
             // large.
             EXPECT_EQ(320, s.App->ActualWidth);
             Saved({"WidthWindowed: 320"})(s);
         }},
        {"a window of 0 by -5 is the smallest window, said and saved",
         Content(kNoSetupDialog + "[Video]\r\nWidthWindowed: 0\r\nHeightWindowed: -5\r\nFullscreen: false\r\n"),
         [](Session& s) {
             EXPECT_EQ(320, s.App->ActualWidth);
             EXPECT_EQ(200, s.App->ActualHeight);
             // The message quotes the value as it was found, then the limit and the value used in
             // its place.
             EXPECT_TRUE(s.Said("[Video].WidthWindowed: \"0\" is out of range (at least 320); 320 is used"));
             Saved({"WidthWindowed: 320", "HeightWindowed: 200"})(s);
         }},
        {"an extreme mouse speed is its largest", Content("[Input]\r\nMouseScalar: 1e37\r\n"),
         Saved({"MouseScalar: 5.000000"})},
        {"a mouse speed that is no number keeps normal speed", Content("[Input]\r\nMouseScalar: nan\r\n"),
         Saved({"MouseScalar: 0.000000"})},
        {"stream settings that would stall or garble the music are brought in",
         Content("[Audio]\r\nStreamLength: 0.001\r\nStreamUpdatePercent: 1.0\r\n"),
         Saved({"StreamLength: 0.200000", "StreamUpdatePercent: 0.500000"})},
        {"a huge fullscreen height is bounded", Content("[Video]\r\nHeightFullscreen: 100000000\r\n"),
         [](Session& s) {
             // The height is held between 1 and the desktop's own, whether or not the fullscreen
             // mode was granted.
             EXPECT_GE(s.App->ActualHeight, 1);
             EXPECT_LE(s.App->ActualHeight, s.App->DesktopHeight);
         }},
        {"a read-only file is kept",
         [](Session& s) {
             WriteConfig(s, "[Video]\r\nTate: 2\r\n");
             // Must follow the write, which needs the write bit this takes away.
             chmod(s.Config.c_str(), 0444);
         },
         [](Session& s) {
             // Being read-only does not stop the file from being read, so its setting reaches the
             // application.
             EXPECT_EQ(2, s.App->Tate);
             // The save must neither add a write bit nor swap in a new file; it reports on the
             // console instead.
             EXPECT_EQ(0444u, ModeOf(s.Config));
             EXPECT_EQ("[Video]\r\nTate: 2\r\n", s.Text());
             EXPECT_TRUE(s.Said("Settings not saved"));
         }},
        {"an unreadable file is kept",
         [](Session& s) {
             WriteConfig(s, "UploadStats: false\r\n");
             chmod(s.Config.c_str(), 0000);
         },
         [](Session& s) {
             // Checked before the next line opens the file up again, which Text() needs in order
             // to read it.
             EXPECT_EQ(0000u, ModeOf(s.Config));
             chmod(s.Config.c_str(), 0600);
             EXPECT_EQ("UploadStats: false\r\n", s.Text());
         }},
        {"a read-only Config folder gains no write right",
         [](Session& s) {
             WriteConfig(s, "UploadStats: false\r\n");
             chmod(s.Config.parent_path().c_str(), 0555);
         },
         [](Session& s) {
             // 0555 becomes 0500: the run takes the rights of group and others away but does not
             // give the owner the missing write bit.
             EXPECT_EQ(0500u, ModeOf(s.Config.parent_path()));
             EXPECT_EQ("UploadStats: false\r\n", s.Text());
         }},
        {"a linked Config.ini is written through",
         [](Session& s) {
             KWriteFileText(s.Root / "dotfiles" / "Config.ini", "[Video]\r\nTate: 1\r\n");
             fs::create_symlink(s.Root / "dotfiles" / "Config.ini", s.Config);
         },
         [](Session& s) {
             // The link itself has to survive. A save that renamed a new file over Config.ini
             // would replace it and leave the target stale.
             EXPECT_TRUE(fs::is_symlink(s.Config));
             std::string target = KReadFileText(s.Root / "dotfiles" / "Config.ini");
             // The old setting and the new session count both have to be in the target, so it was
             // read through the link as well as written.
             EXPECT_NE(std::string::npos, target.find("Tate: 1\r\n"));
             EXPECT_NE(std::string::npos, target.find("SessionID: 1\r\n"));
         }},
        {"a dangling link gets its target",
         [](Session& s) {
             // Only the target's folder exists, so the save has to create the file the link points
             // to.
             fs::create_directories(s.Root / "dotfiles");
             fs::create_symlink(s.Root / "dotfiles" / "Config.ini", s.Config);
         },
         [](Session& s) {
             EXPECT_TRUE(fs::is_symlink(s.Config));
             EXPECT_NE(std::string::npos, KReadFileText(s.Root / "dotfiles" / "Config.ini").find("SessionID: 1\r\n"));
         }},
        {"a FIFO does not hold up start-up",
         [](Session& s) { ASSERT_EQ(0, mkfifo(s.Config.c_str(), 0600)); },
         [](Session& s) {
             // Opening a FIFO for plain reading blocks until a writer comes, so reaching this
             // check at all shows that start-up did not wait on it.
             EXPECT_TRUE(fs::is_fifo(s.Config));
             EXPECT_TRUE(s.Said("not a regular file"));
         }},
        {"a sparse 64 GB file is neither read nor replaced",
         [](Session& s) {
             int fd = open(s.Config.c_str(), O_WRONLY | O_CREAT, 0600);
             ASSERT_GE(fd, 0);
             // Growing a file with ftruncate writes no data, so the 64 << 30 = 68719476736 bytes
             // take up almost no disk space.
             ASSERT_EQ(0, ftruncate(fd, off_t(64) << 30));
             close(fd);
         },
         [](Session& s) {
             // An unchanged size shows that no save went over the file.
             EXPECT_EQ(uintmax_t(64) << 30, fs::file_size(s.Config));
             EXPECT_TRUE(s.Said("too large"));
         }},
        {"a stale temporary of a killed save goes",
         [](Session& s) { KWriteFileText(s.Config.string() + ".tmp" + std::to_string(DeadPid()), "half"); },
         [](Session& s) {
             // Other files of the folder (the bindings) are not the settings' business.
             for (const auto& entry : fs::directory_iterator(s.Config.parent_path()))
                 EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tmp")) << entry.path();
             // Removing the left-over must not get in the way of the ordinary save.
             EXPECT_NE(std::string::npos, s.Text().find("SessionID: 1\r\n"));
         }},
    };
    return cases;
}

// The parameter is an index into Cases(), so a test can find its row and CaseName its name.
class HostileConfigTest : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override
    {
        KApplication::SetQuitting(false);
        KConsole::SetEcho(false);
        // Said() searches all recent lines, so those of the previous row must be gone.
        KConsole::ClearLines();
    }
    void TearDown() override
    {
        KApplication::SetQuitting(false);
        KApplication::Register(nullptr);
        KConsole::SetEcho(true);
    }

    // Declared before UserRoot, which takes its path; being destroyed in reverse order, the folder
    // also outlives the variable that points to it.
    KTempFolder Root;
    KScopedEnv UserRoot{"KILN_USER_ROOT", Root.Str()};
    // Ends a session after three frames. Rows with NeedsSignal cannot count on getting that far
    // and are ended by the signal instead.
    KScopedEnv QuitAfter{"KILN_QUIT_AFTER_FRAMES", "3"};
};

std::string CaseName(const ::testing::TestParamInfo<size_t>& info)
{
    std::string name;
    // GoogleTest allows only letters, digits and underscores here, so "0 by -5" becomes "0_by__5".
    // The result must stay unique, so two rows may not differ in punctuation alone. The cast
    // matters because isalnum is undefined for negative values.
    for (const char* c = Cases()[info.param].Name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

} // namespace

// Runs one row from preparation to check. The order is fixed: the folder exists before Prepare
// fills it, the application is registered before Run, and the console is copied before Check reads
// it.
TEST_P(HostileConfigTest, LoadsRunsAndSavesSafely)
{
    const HostileCase& c = Cases()[GetParam()];
    Session session;
    session.Root = Root.GetPath();
    session.Config = Root.GetPath() / "HostileTest" / "Config" / "Config.ini";
    fs::create_directories(session.Config.parent_path());
    // Gives every row the same starting mode, whatever the umask, before Prepare changes it.
    chmod(session.Config.parent_path().c_str(), 0700);
    c.Prepare(session);

    HostileApplication app;
    session.App = &app;
    KApplication::Register(&app);
    {
        // The real event queue, so SIGTERM arrives the way it does in the game.
        QuitSignaller signaller(c.NeedsSignal);
        KApplication::Run({}, &app);
    }
    KApplication::SetQuitting(false);
    session.Console = KConsole::RecentLines();
    // Runs while app is still alive, because several rows read its fields through the session.
    c.Check(session);
    // Prepare may have taken rights away; they are given back so that the temporary folder can be
    // removed.
    chmod(session.Config.parent_path().c_str(), 0700);
    // chmod follows links, so a linked Config.ini is left alone. The existence test covers rows
    // whose session wrote no file.
    if (!fs::is_symlink(session.Config) && fs::exists(session.Config))
        chmod(session.Config.c_str(), 0600);
}

// Range leaves out its end, so the indexes run from 0 to the last row, and a new row in Cases() is
// picked up without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, HostileConfigTest, ::testing::Range(size_t(0), Cases().size()), CaseName);
