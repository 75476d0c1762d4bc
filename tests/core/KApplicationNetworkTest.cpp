// The network session seen from the application: a running network game is
// never paused by a menu or the console, and the frame drives the lobby.
#include "config/KSettings.h"
#include "core/KApplication.h"
#include "net/KLobby.h"
#include "platform/KMemoryUdp.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ApplicationNetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KSettings::Instance().Clear();
        KApplication::SetQuitting(false);
        KApplication::Register(&App);
        App.RegisterSettings();
        auto lobby = std::make_unique<KLobby>(Network->CreateSocket());
        ASSERT_TRUE(lobby->Open("5000"));
        KLobby::Replace(std::move(lobby));
        App.EditMode = true; // paused, as under a menu
        App.ForcedFrameDt = 0.05f;
    }
    void TearDown() override
    {
        KLobby::Instance().GetSocket().ClearQueues();
        KLobby::Destroy();
        KApplication::Register(nullptr);
        KSettings::Instance().Clear();
    }

    std::shared_ptr<KMemoryUdpNetwork> Network = KMemoryUdpNetwork::Create();
    KApplication App;
};

TEST_F(ApplicationNetworkTest, OnlyARunningNetworkGameKeepsTimeFlowingWhilePaused)
{
    struct Case {
        const char* Label;
        int32_t State; // 0 idle, 1 hosting, 2 joined
        bool WithClient;
        float ScaledDt;
    };
    const Case cases[] = {
        {"idle", 0, false, 0.0f},
        {"hosting alone", 1, false, 0.0f},
        {"hosting with a client", 1, true, 0.05f},
        {"joined", 2, false, 0.05f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.Label);
        KLobby& lobby = KLobby::Instance();
        lobby.LeaveLobby();
        KServerEntry host;
        host.Address = KMemoryUdpNetwork::Loopback(6000);
        if (row.State == 1)
            lobby.RegisterHost("Mine", 0);
        if (row.State == 2)
            lobby.JoinServer(host);
        if (row.WithClient) {
            // The server's join notice lists a client; the server is the peer at 9000.
            ASSERT_TRUE(lobby.SetMatchmakingServer("127.0.0.1", "9000", 0));
            KNetSocket server(Network->CreateSocket());
            ASSERT_TRUE(server.Bind(9000));
            const uint8_t notice[] = {6, 0, 0, 0, 2, 0, 0x17, 0x70, 127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
            server.Send(notice, sizeof notice, false, server.EnterAddress(KMemoryUdpNetwork::Loopback(5000)));
            server.Update(0.0f);
            lobby.Update(0.0f);
            ASSERT_EQ(1u, lobby.GetClients().size());
        }
        ASSERT_TRUE(App.IsPaused());
        App.UpdateFrameTiming();
        EXPECT_FLOAT_EQ(row.ScaledDt, App.ScaledDt);
    }
}

} // namespace
