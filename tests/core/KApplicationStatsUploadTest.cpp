// A whole run of an application that wants its statistics sent: at exit the
// session log goes to the web service as one scrambled "kiln_user_info"
// upload, and the start-up patch check asks for the patch list. The exit
// waits for both requests.
#include "core/KApplication.h"
#include "online/KUploader.h"
#include "platform/KPlatformEvents.h"
#include "tests/support/KScriptedTcpServer.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

namespace {

class StatsApplication : public KApplication {
public:
    const char* GetGameName() override { return "StatsUploadTest"; }
    bool WantsStatsUpload() override { return true; }
};

// The POST's body: after the header block, without the CRLF sent after it.
std::string PostBody(const std::string& request)
{
    const size_t start = request.find("\r\n\r\n");
    if (start == std::string::npos || request.size() < start + 6)
        return std::string();
    return request.substr(start + 4, request.size() - start - 6);
}

TEST(StatsUpload, TheSessionLogIsUploadedAtExitAndTheExitWaitsForIt)
{
    KApplication::SetQuitting(false);
    KTempFolder root;
    KScopedEnv userRoot("KILN_USER_ROOT", root.Str());
    KScopedEnv temp("TMPDIR", root.Str());
    KScopedEnv quitAfter("KILN_QUIT_AFTER_FRAMES", "5");
    KScriptedTcpServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 0.3, ""}});
    KWriteFileText(root.GetPath() / "StatsUploadTest" / "Config" / "Config.ini",
                   "ShowInitialSetup: false\r\nUploadStats: true\r\nAutoPatch: true\r\n[Network]\r\n"
                   "WebServiceHost: 127.0.0.1\r\nWebServicePort: " + std::to_string(server.Port()) + "\r\n");
    {
        StatsApplication app;
        KApplication::Register(&app);
        app.SetEventQueue(std::make_unique<KNullEventQueue>());
        KApplication::Run({}, &app);
        EXPECT_EQ(0, ActiveHttpRequests()) << "the exit waited for every request";
        KApplication::Register(nullptr);
    }
    KApplication::SetQuitting(false);

    int patchQueries = 0;
    std::vector<KUploadPacket> uploads;
    for (const std::string& request : server.Requests()) {
        if (request.rfind("GET /kiln/patches/basegame/RemotePatchInfo.xml ", 0) == 0)
            ++patchQueries;
        KUploadPacket packet;
        const std::string body = PostBody(request);
        if (request.rfind("POST ", 0) == 0 && ReadUploadPacket(body.data(), body.size(), packet))
            uploads.push_back(packet);
    }
    EXPECT_EQ(1, patchQueries);
    ASSERT_EQ(1u, uploads.size());
    EXPECT_EQ("kiln_user_info", uploads[0].Category);
    EXPECT_EQ(".txt", uploads[0].Extension);
    EXPECT_TRUE(uploads[0].Scrambled);
    EXPECT_EQ(0u, uploads[0].Description.find("StatsUploadTest (1.00.0000) KILN Game Engine (1.05."));
    EXPECT_NE(std::string::npos, uploads[0].Payload.find("[SessionShutdown]\r\nSession ID: 0\r\n"));
}

} // namespace
