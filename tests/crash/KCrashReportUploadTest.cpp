// The crash report's uploads through the real uploader to a loopback server:
// the dump and the submitted report arrive as upload packets of their
// categories, and the question is asked only after the dump's answer came.
#include "crash/KCrashReport.h"
#include "online/KHttpClient.h"
#include "online/KUploader.h"
#include "platform/KPlatformFiles.h"
#include "tests/support/KScriptedTcpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The body of a recorded POST: what follows the header block.
bool PacketOf(const std::string& request, KUploadPacket& packet)
{
    // The first blank line ends the header block, so the body starts four bytes after the position
    // found. Without a blank line there is no packet, and the result is false with packet
    // untouched.
    const size_t body = request.find("\r\n\r\n");
    if (body == std::string::npos)
        return false;
    std::string bytes = request.substr(body + 4);
    // The server records the CRLF a POST ends with.
    if (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0)
        bytes.resize(bytes.size() - 2);
    return ReadUploadPacket(bytes.data(), bytes.size(), packet);
}

// Status keeps -1 until Run has returned its own value.
struct UploadRun {
    std::vector<std::string> BoxTexts;
    int Status = -1;
};

// Runs one whole crash report against the given port with the real uploader, and returns the box
// texts in the order they appeared. Only the boxes and the window are faked, so nobody has to
// click.
UploadRun RunReport(uint16_t port, const std::string& dump, const std::string& bugFolder, bool answerYes)
{
    KWebService service;
    service.Host = "127.0.0.1";
    service.Port = port;
    const KBuildIdentity identity{"Game", "1", "Engine", "2", "Legal.", "Author"};
    KCrashReportSetup setup{identity, bugFolder};
    UploadRun run;
    KCrashReportServices services;
    const std::string description = KDescribeBuild(identity);
    // Service and description are captured by value, so the function does not depend on the locals
    // of this call. The description travels in each packet, which is how the test can expect "Game
    // (1) Engine (2)".
    services.Upload = [service, description](const KUploadJob& job) { return UploadData(service, description, job); };
    services.UploadsRunning = []() { return ActiveHttpRequests() > 0; };
    services.Box = [&run, answerYes](const std::string&, const std::string& text, KPlatform::KBoxButtons,
                                     KPlatform::KBoxIcon, KPlatform::KBoxAnswer fallback) {
        run.BoxTexts.push_back(text);
        // Without a Yes the box gives back the fallback its caller passed, as if the player had
        // only dismissed it.
        return answerYes ? KPlatform::KBoxAnswer::Yes : fallback;
    };
    services.Window = [](KBugReportWindowFields& fields, const std::function<bool()>&) {
        fields.Description = "Typed";
        return KBugReportAnswer::Submit;
    };
    services.Now = KPlatform::LocalTimeNow;
    KCrashReportRequest request;
    KParseCrashReportRequest({KCrashReportSwitch, "11", dump, ""}, request);
    run.Status = KCrashReport(setup, services).Run(request);
    // Lets requests still under way finish before the caller reads the server's record. Otherwise
    // the upload of the report, started after the question, could be missing from it.
    WaitForHttpRequests();
    return run;
}

class CrashReportUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Folder = KPlatform::TemporaryFilePath("kiln_crash_upload");
        fs::create_directories(Folder + "/Bug Reports");
        Dump = Folder + "/game.dmp";
        // The length is given because the data holds a zero byte. Built from the literal alone,
        // the string would end after four bytes, and the test could not show that binary data
        // arrives whole.
        std::ofstream(Dump, std::ios::binary) << std::string("MDMP\0\x01\x02", 7);
    }
    void TearDown() override { fs::remove_all(Folder); }
    std::string Folder, Dump;
};

TEST_F(CrashReportUploadTest, TheDumpAndTheReportReachTheServiceBeforeAndAfterTheQuestion)
{
    KScriptedTcpServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK", 0.0, "", 0.0}});
    const UploadRun run = RunReport(server.Port(), Dump, Folder + "/Bug Reports", true);
    const std::vector<std::string> requests = server.Requests();
    // Two requests in this order: the dump first, then the report. The first box already says
    // "uploaded", so the dump's answer must have come before the question was asked.
    ASSERT_EQ(2u, requests.size());
    KUploadPacket dump, report;
    ASSERT_TRUE(PacketOf(requests[0], dump));
    EXPECT_EQ("kiln_crash_dumps", dump.Category);
    EXPECT_EQ(".dmp", dump.Extension);
    EXPECT_EQ(std::string("MDMP\0\x01\x02", 7), dump.Payload);
    EXPECT_EQ("Game (1) Engine (2)", dump.Description);
    ASSERT_TRUE(PacketOf(requests[1], report));
    EXPECT_EQ("kiln_bug_reports", report.Category);
    EXPECT_EQ(".txt", report.Extension);
    EXPECT_NE(std::string::npos, report.Payload.find("Description of bug: Typed\r\n"));
    ASSERT_FALSE(run.BoxTexts.empty());
    EXPECT_NE(std::string::npos, run.BoxTexts[0].find("generated and uploaded")) << run.BoxTexts[0];
}

// Uses a port on which nothing listens, so the connection is refused at once. The dump's upload
// then fails without a timeout, and exactly one box appears: the question, in the words for a
// failed upload.
TEST_F(CrashReportUploadTest, NobodyListeningMeansTheQuestionNeverSaysUploaded)
{
    const auto start = std::chrono::steady_clock::now();
    const UploadRun run = RunReport(KClosedLoopbackPort(), Dump, Folder + "/Bug Reports", false);
    // The bound is loose enough for a slow machine but still fails if the refused connection is
    // treated like one that is merely silent.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8)) << "a refused connection is not waited out";
    ASSERT_EQ(1u, run.BoxTexts.size());
    EXPECT_NE(std::string::npos, run.BoxTexts[0].find("unable to be uploaded")) << run.BoxTexts[0];
}

} // namespace
