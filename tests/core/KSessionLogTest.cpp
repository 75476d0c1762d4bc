/*
 * Exercises the session log from its text helpers up to the section an application adds at
 * shutdown. Lines gather in KSessionLog until Close, which writes them to the file, hands the same
 * text to a requested upload and refuses later lines. The shutdown tests reuse that fixture and
 * check when KApplication adds its section and what happens to the session count.
 */
#include "config/KSettings.h"
#include "core/KApplication.h"
#include "core/KSessionLog.h"
#include "base/KText.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

class SessionLogTest : public ::testing::Test {
protected:
    void SetUp() override { KSessionLog::Destroy(); }
    void TearDown() override { KSessionLog::Destroy(); }
    KTempFolder Folder;
};

TEST_F(SessionLogTest, AComputerNamedABHashesAsWorkedByHand)
{
    // The same number in both forms: 5862120 is 0x5972e8, padded to eight digits in the text.
    EXPECT_EQ(5862120u, KComputerNameHash("AB"));
    EXPECT_EQ("0x005972e8", KFormatString("0x%08x", KComputerNameHash("AB")));
    // Only the 15 characters a 16-character buffer holds take part.
    EXPECT_EQ(KComputerNameHash("ABCDEFGHIJKLMNO"), KComputerNameHash("ABCDEFGHIJKLMNOPQRS"));
}

TEST_F(SessionLogTest, DatesAndTimesAreUsEnglishWithATwelveHourClock)
{
    // The last argument is the weekday counted from Sunday as 0, so 2 is Tuesday. It is passed in
    // and must fit the date.
    EXPECT_EQ("Tuesday, December 15, 2026", KFormatUsDate(2026, 12, 15, 2));
    EXPECT_EQ("Sunday, March 01, 2026", KFormatUsDate(2026, 3, 1, 0));
    // Hours 0 and 12 are the special cases: both print as 12, one AM and one PM.
    struct TimeCase {
        int Hour;
        const char* Text;
    } cases[] = {{0, "12:05:06 AM"}, {9, "09:05:06 AM"}, {12, "12:05:06 PM"}, {23, "11:05:06 PM"}};
    for (const TimeCase& c : cases)
        EXPECT_EQ(c.Text, KFormatUsTime(c.Hour, 5, 6)) << c.Hour;
}

TEST_F(SessionLogTest, AnUploadAskedTogetherWithCloseStillCarriesEveryLine)
{
    std::mutex lock;
    std::string uploaded;
    KSessionLog& log = KSessionLog::Instance();
    log.SetFilePath((Folder.GetPath() / "Session.log").string());
    log.Log("; Mirelight 1.00.0042");
    log.Log("");
    log.Logf("Session ID: %d", 3);
    // The request is made before Close, and Close must not return until the callback has run: the
    // text is read right after it without taking the lock.
    log.RequestUpload([&](const std::string& text) {
        std::lock_guard<std::mutex> guard(lock);
        uploaded = text;
    });
    log.Close();
    EXPECT_TRUE(log.IsClosed());
    // The empty line is kept as a bare line end, and the file must hold exactly the uploaded text.
    EXPECT_EQ("; Mirelight 1.00.0042\r\n\r\nSession ID: 3\r\n", uploaded);
    EXPECT_EQ(uploaded, KReadFileText(Folder.GetPath() / "Session.log"));
    log.Log("after close");
    EXPECT_EQ(3u, log.GetLines().size());
}

TEST_F(SessionLogTest, CloseWithoutUploadStillWritesTheFile)
{
    KSessionLog& log = KSessionLog::Instance();
    log.SetFilePath((Folder.GetPath() / "Session.log").string());
    log.Log("[User]");
    log.Close();
    // A second Close must neither fail nor write the line again.
    log.Close();
    EXPECT_EQ("[User]\r\n", KReadFileText(Folder.GetPath() / "Session.log"));
}

class ShutdownApplication : public KApplication {
public:
    bool WantsStatsUpload() override { return true; }
    KNameId GetReleaseName() override { return KName("Spring"); }
    using KApplication::LogSessionShutdown;
};

class SessionShutdownTest : public SessionLogTest {
protected:
    void SetUp() override
    {
        // The base goes first because it destroys the old log; the Instance call below then
        // creates the one this test uses. TearDown undoes the steps in reverse.
        SessionLogTest::SetUp();
        KSettings::Instance().Clear();
        KApplication::Register(&App);
        App.RegisterSettings();
        KSessionLog::Instance().SetFilePath("");
    }
    void TearDown() override
    {
        KApplication::Register(nullptr);
        KSettings::Instance().Clear();
        SessionLogTest::TearDown();
    }
    bool HasLine(const std::string& line)
    {
        for (const std::string& logged : KSessionLog::Instance().GetLines())
            if (logged == line)
                return true;
        return false;
    }
    ShutdownApplication App;
};

TEST_F(SessionShutdownTest, UploadStatsOffLogsNoShutdownSection)
{
    // The user's setting wins over WantsStatsUpload, which returns true here, and the session
    // count stays as it was.
    App.UploadStats = false;
    App.SessionID = 4;
    App.LogSessionShutdown();
    EXPECT_FALSE(HasLine("[SessionShutdown]"));
    EXPECT_EQ(4, App.SessionID);
}

// The last played "Winter" differs from the current "Spring", so the count restarts at 0 and the
// once-only option lets this session through. The logged line still shows the old number, 9.
TEST_F(SessionShutdownTest, ANewReleaseNameRestartsTheSessionCountBeforeTheUploadDecision)
{
    App.UploadStatsOnceOnly = true;
    App.SessionID = 9;
    App.LastPlayedVersion = KName("Winter");
    App.LogSessionShutdown();
    EXPECT_TRUE(HasLine("[SessionShutdown]"));
    EXPECT_TRUE(HasLine("Session ID: 9"));
    EXPECT_TRUE(HasLine("Fullscreen: On"));
    EXPECT_EQ(0, App.SessionID);
}

TEST_F(SessionShutdownTest, ACancelledSetupLogsNoShutdownSection)
{
    // A requested quit suppresses the section although this application wants the upload.
    App.QuitRequested = true;
    App.LogSessionShutdown();
    EXPECT_FALSE(HasLine("[SessionShutdown]"));
}

} // namespace
