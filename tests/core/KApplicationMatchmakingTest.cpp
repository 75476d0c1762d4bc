// The matchmaking information reaches the application on the main thread: an
// application that wants it asks at start-up, and the frame that sees the
// decided server hands it, once, to the application's hook for the lobby.
#include "core/KApplication.h"
#include "online/KHttpClient.h"
#include "online/KMatchmakingInfo.h"
#include "tests/support/KScriptedTcpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class MatchmakingApplication : public KApplication {
public:
    bool WantsMatchmakingInfo() override { return true; }
    void OnMatchmakingServer(const KMatchmakingServer& server) override { Servers.push_back(server); }
    using KApplication::PollMatchmaking;
    using KApplication::StartMatchmakingRequest;
    std::vector<KMatchmakingServer> Servers;
};

TEST(ApplicationMatchmaking, TheDecidedServerIsHandedToTheLobbyHookOnce)
{
    const std::string document = "[basegame]\r\nOnline = 1\r\nIPAddress = 10.0.0.5\r\nPort = 27900\r\nGameID = 42\r\n";
    KScriptedTcpServer server({{"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                    std::to_string(document.size()) + "\r\n\r\n" + document,
                                0.0, ""}});
    MatchmakingApplication app;
    app.WebServiceHost = "127.0.0.1";
    app.WebServicePort = server.Port();
    app.StartMatchmakingRequest();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (app.Servers.empty() && std::chrono::steady_clock::now() < end) {
        app.PollMatchmaking();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    WaitForHttpRequests();
    for (int frame = 0; frame < 5; ++frame)
        app.PollMatchmaking();
    ASSERT_EQ(1u, app.Servers.size());
    EXPECT_EQ("10.0.0.5", app.Servers[0].Host);
    EXPECT_EQ("27900", app.Servers[0].Port);
    EXPECT_EQ(42, app.Servers[0].GameId);
    ASSERT_EQ(1u, server.Requests().size());
    EXPECT_EQ(0u, server.Requests()[0].find("GET /kiln/kiln_porter_info.ini HTTP/1.1\r\n"));
}

} // namespace
