// The crash-report process: the dump is uploaded and waited for before the
// question, whose words say what really happened; a submitted report is
// saved as CRLF text and uploaded, and uploaded even when it cannot be saved.
#include "crash/KCrashReport.h"

#include "platform/KPlatformFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The ways the fake upload can behave. The first two call back before the upload function returns,
// Refuses reports that no upload was started, and the last two accept the job without calling
// back. NeverAnswers and StallsForever differ only in UploadsRunning, which stays true for the
// latter.
enum class KServer { Answers, TimesOut, Refuses, NeverAnswers, StallsForever };

struct KBox {
    std::string Title, Text;
};

// Runs the report process with every service replaced by a lambda that records into this fixture.
// The lambdas hold this and read Server, Answer, Submit and ConfirmCancel when they are called, so
// a test can change them between runs. A KCrashReport made here must not outlive the fixture.
class CrashReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Folder = KPlatform::TemporaryFilePath("kiln_crash_report");
        // Creating the nested folder also creates Folder itself, which the dump written next
        // needs.
        fs::create_directories(Folder + "/Bug Reports");
        DumpPath = Folder + "/Game (1) Engine (2) 2024-01-02 03-04-05.dmp";
        std::ofstream(DumpPath, std::ios::binary) << "MDMP-bytes";
    }
    void TearDown() override { fs::remove_all(Folder); }

    KCrashReport MakeReport(const std::string& bugFolder)
    {
        KCrashReportSetup setup;
        setup.Identity = {"Game", "1", "Engine", "2", "Legal.", "Author"};
        setup.BugReportsFolder = bugFolder;
        KCrashReportServices services;
        // The job is recorded before the outcome is chosen, so a refused upload is counted in Jobs
        // as well.
        services.Upload = [this](const KUploadJob& job) {
            Jobs.push_back(job);
            switch (Server) {
            case KServer::Answers: job.OnComplete(KHttpResponse()); return true;
            case KServer::TimesOut: job.OnTimeout(); return true;
            case KServer::Refuses: return false;
            default: return true;
            }
        };
        // This is what the wait for an upload can watch besides the callbacks. With NeverAnswers
        // nothing is running, so waiting can end although no callback came. With StallsForever it
        // stays true, and the time limit has to end the wait.
        services.UploadsRunning = [this]() { return Server == KServer::StallsForever; };
        services.Box = [this](const std::string& title, const std::string& text, KPlatform::KBoxButtons,
                              KPlatform::KBoxIcon, KPlatform::KBoxAnswer) {
            Boxes.push_back({title, text});
            // The confirmation of a cancelled report is told apart by its title and has its own
            // answer. Without this, the Yes that opens the window would also decide the
            // confirmation.
            if (title == "Cancel")
                return ConfirmCancel ? KPlatform::KBoxAnswer::Yes : KPlatform::KBoxAnswer::No;
            return Answer;
        };
        // Plays the player in the report window. The cancelling path asks for the confirmation, so
        // that its box is recorded, and then returns Cancel whatever the confirmation said.
        services.Window = [this](KBugReportWindowFields& fields, const std::function<bool()>& confirmCancel) {
            ++WindowRuns;
            if (!Submit) {
                confirmCancel();
                return KBugReportAnswer::Cancel;
            }
            fields.Description = "Typed line";
            // The bare LF lets the tests see that the saved text has been turned into CRLF.
            fields.Observed = "first\nsecond";
            return KBugReportAnswer::Submit;
        };
        services.Now = []() {
            KPlatform::KLocalTime when;
            when.Year = 2024, when.Month = 1, when.Day = 2, when.WeekDay = 2, when.Hour = 3, when.Minute = 4;
            when.Second = 5;
            return when;
        };
        // Short enough for the stalled case to end within the three seconds the first test allows,
        // and long enough that a run which wrongly waits it out and then some is noticed.
        services.WaitSeconds = 2.0f;
        return KCrashReport(setup, services);
    }
    // Goes through the real argument parser, so the tests also cover the way a request is handed
    // over. An empty dump path stands for a dump that could not be written.
    int Run(bool dumpWritten, const std::string& attachment = "")
    {
        KCrashReportRequest request;
        EXPECT_TRUE(KParseCrashReportRequest({KCrashReportSwitch, "11", dumpWritten ? DumpPath : "", attachment},
                                             request));
        return MakeReport(Folder + "/Bug Reports").Run(request);
    }
    // Picks the question by its title, since a timeout box may come before it. An empty result
    // means that the question was not asked, which cannot equal any of the expected texts.
    std::string Question() const
    {
        for (const KBox& box : Boxes)
            if (box.Title == "Bug Report")
                return box.Text;
        return "";
    }
    std::vector<std::string> ReportFiles() const
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(Folder + "/Bug Reports"))
            files.push_back(entry.path().string());
        return files;
    }
    // Binary mode keeps the CRLF line ends as they are in the file, so the result can be compared
    // byte for byte with the uploaded data.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string Folder, DumpPath;
    KServer Server = KServer::Answers;
    KPlatform::KBoxAnswer Answer = KPlatform::KBoxAnswer::No;
    bool Submit = true;
    bool ConfirmCancel = true;
    int WindowRuns = 0;
    std::vector<KUploadJob> Jobs;
    std::vector<KBox> Boxes;
};

TEST_F(CrashReportTest, TheQuestionSaysWhatHappenedToTheDump)
{
    const std::string ask = "\n\nWould you like to provide additional bug report data to help solve this issue?";
    const std::string uploaded =
        "An exception has occurred and a crash dump file has automatically been generated and uploaded." + ask;
    const std::string notUploaded = "An exception has occurred and a crash dump file has automatically been "
                                    "generated, but it was unable to be uploaded." + ask;
    // Question is the exact text the player must see, and TimeoutBox tells whether a failure box
    // must come before it. Only the run whose upload was answered may claim an upload. A refused
    // start and a lost connection change the question's words but show no extra box.
    const struct {
        const char* What;
        bool DumpWritten;
        KServer Server;
        std::string Question;
        bool TimeoutBox;
    } cases[] = {
        {"answered", true, KServer::Answers, uploaded, false},
        {"timed out", true, KServer::TimesOut, notUploaded, true},
        {"not started", true, KServer::Refuses, notUploaded, false},
        {"no connection", true, KServer::NeverAnswers, notUploaded, false},
        {"stalled past the idle limit", true, KServer::StallsForever, notUploaded, true},
        {"no dump", false, KServer::Answers,
         "An exception has occurred, but no crash dump file could be written." + ask, false},
    };
    for (const auto& c : cases) {
        // All cases share one fixture, so the records of the previous run must go. Otherwise
        // Question would return the first case's box again and the job count would grow.
        Boxes.clear();
        Jobs.clear();
        Server = c.Server;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(0, Run(c.DumpWritten)) << c.What;
        // The stalled case takes the two seconds of WaitSeconds, so three seconds leaves one for
        // the rest of the run. A wait without a limit would fail here or hang.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.What;
        EXPECT_EQ(c.Question, Question()) << c.What;
        // The timeout box has to be the first box, because it explains the failure before the
        // question is asked.
        EXPECT_EQ(c.TimeoutBox, !Boxes.empty() && Boxes[0].Title == "Exception Handling Failure") << c.What;
        // Exactly one job for each dump shows that a failed upload is not tried again, and that
        // without a dump nothing is sent.
        ASSERT_EQ(c.DumpWritten ? 1u : 0u, Jobs.size()) << c.What;
        if (c.DumpWritten) {
            EXPECT_EQ("kiln_crash_dumps", Jobs[0].Category);
            EXPECT_EQ(".dmp", Jobs[0].Extension);
            EXPECT_FALSE(Jobs[0].Scrambled);
            EXPECT_EQ("MDMP-bytes", Jobs[0].Data);
        }
    }
    EXPECT_EQ(0, WindowRuns) << "No was answered every time";
    EXPECT_TRUE(fs::exists(DumpPath)) << "the dump stays after the upload";
}

TEST_F(CrashReportTest, YesOpensTheWindowAndSubmitSavesAndUploadsTheReport)
{
    Answer = KPlatform::KBoxAnswer::Yes;
    Run(true);
    ASSERT_EQ(1, WindowRuns);
    const std::vector<std::string> files = ReportFiles();
    ASSERT_EQ(1u, files.size());
    // The stem is the build description made from the identity, followed by the time from the
    // fixed Now. It equals the dump's stem because SetUp uses the same identity and time.
    EXPECT_EQ(Folder + "/Bug Reports/Game (1) Engine (2) 2024-01-02 03-04-05.txt", files[0]);
    const std::string saved = Read(files[0]);
    EXPECT_NE(std::string::npos, saved.find("Description of bug: Typed line\r\n"));
    EXPECT_NE(std::string::npos, saved.find("first\r\nsecond"));
    // The dump went first, before the question, so the report is the second job. Its data must
    // equal the saved file, so both come from the same converted text.
    ASSERT_EQ(2u, Jobs.size());
    EXPECT_EQ("kiln_bug_reports", Jobs[1].Category);
    EXPECT_EQ(".txt", Jobs[1].Extension);
    EXPECT_EQ(saved, Jobs[1].Data);
}

// Submit is called directly, without Run, so no dump is uploaded and the report is the first job.
// The folder does not exist, which makes saving fail. The empty return value says that there is no
// saved file, and the one box has to tell both halves: not saved, but uploaded.
TEST_F(CrashReportTest, AReportThatCannotBeSavedIsStillUploadedAndThePlayerIsTold)
{
    KCrashReport report = MakeReport(Folder + "/no such folder");
    EXPECT_TRUE(report.Submit(KBugReportFields(), "").empty());
    ASSERT_EQ(1u, Jobs.size());
    EXPECT_EQ("kiln_bug_reports", Jobs[0].Category);
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_NE(std::string::npos, Boxes[0].Text.find("could not be saved")) << Boxes[0].Text;
    EXPECT_NE(std::string::npos, Boxes[0].Text.find("it was uploaded")) << Boxes[0].Text;
}

// The dump is uploaded before the player is asked anything, so cancelling can only hold back the
// report. One job and an empty report folder prove that, and the last box must be the
// confirmation.
TEST_F(CrashReportTest, CancelConfirmedSendsNothingMore)
{
    Answer = KPlatform::KBoxAnswer::Yes;
    Submit = false;
    Run(true);
    EXPECT_EQ(1, WindowRuns);
    EXPECT_EQ(1u, Jobs.size()) << "the dump only";
    EXPECT_TRUE(ReportFiles().empty());
    EXPECT_EQ("Cancel without submitting bug report?", Boxes.back().Text);
}

TEST_F(CrashReportTest, TheAttachmentIsCopiedBesideTheDumpAndUploadedAfterTheReport)
{
    const std::string journal = Folder + "/session.journal";
    std::ofstream(journal, std::ios::binary) << "keys";
    Answer = KPlatform::KBoxAnswer::Yes;
    Run(true, journal);
    // The copy's name is the dump's stem, a space and the attachment's own file name, so the two
    // sort together and journals of different crashes do not overwrite each other.
    const std::string copy = Folder + "/Game (1) Engine (2) 2024-01-02 03-04-05 session.journal";
    EXPECT_EQ("keys", Read(copy));
    // The order is dump, report, attachment. The attachment takes the category of the bug reports
    // but keeps its own extension.
    ASSERT_EQ(3u, Jobs.size());
    EXPECT_EQ("kiln_bug_reports", Jobs[2].Category);
    EXPECT_EQ(".journal", Jobs[2].Extension);
    EXPECT_EQ("keys", Jobs[2].Data);
}

// A crash report needs exactly four arguments: the switch, a signal number that is not negative,
// the dump path and the attachment path. Either path may be empty but not left out, which is why
// the form with three arguments fails. A bug report takes at most one argument after its switch.
TEST(CrashReportRequestTest, OnlyTheTwoModesShapesAreAccepted)
{
    const struct {
        std::vector<std::string> Arguments;
        bool Ok;
    } cases[] = {
        {{"--crash-report", "11", "/d.dmp", ""}, true},
        {{"--crash-report", "0", "", ""}, true},
        {{"--bug-report"}, true},
        {{"--crash-report", "11", "/d.dmp"}, false},
        {{"--crash-report", "x", "/d.dmp", ""}, false},
        {{"--crash-report", "-1", "/d.dmp", ""}, false},
        {{"--bug-report", "/journal"}, true},
        {{"--bug-report", "/journal", "extra"}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        // A new request for each case keeps values parsed from an earlier one from leaking into
        // the next.
        KCrashReportRequest request;
        EXPECT_EQ(c.Ok, KParseCrashReportRequest(c.Arguments, request)) << c.Arguments.size();
    }
    KCrashReportRequest request;
    ASSERT_TRUE(KParseCrashReportRequest({"--crash-report", "6", "/d.dmp", "/j"}, request));
    EXPECT_TRUE(request.AfterCrash);
    EXPECT_EQ(6, request.Signal);
    EXPECT_EQ("/d.dmp", request.DumpPath);
    EXPECT_EQ("/j", request.AttachmentPath);
    // A bug report opened from the console names the session's journal.
    ASSERT_TRUE(KParseCrashReportRequest({"--bug-report", "/logs/Session.journal"}, request));
    EXPECT_FALSE(request.AfterCrash);
    EXPECT_EQ("/logs/Session.journal", request.AttachmentPath);
}

} // namespace
