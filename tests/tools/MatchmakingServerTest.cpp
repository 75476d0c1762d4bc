// The whole lobby over the shipped matchmaking server, on an in-memory
// network and simulated time: a host registers and publishes its versions,
// a client lists it, joins, leaves, joins again, and the host ends the game.
#include "tools/matchmaking/MatchmakingServer.h"

#include "net/KLobby.h"
#include "platform/KMemoryUdp.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using Event = std::pair<int, int>;

class MatchmakingServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server.Open(9000));
        for (auto* side : {&Host, &Client}) {
            side->Lobby = std::make_unique<KLobby>(Network->CreateSocket());
            auto* events = &side->Events;
            side->Lobby->SetCallbacks(nullptr, [events](int code, int peer) { events->push_back({code, peer}); });
        }
        ASSERT_TRUE(Host.Lobby->Open("5000"));
        ASSERT_TRUE(Client.Lobby->Open("6000"));
        ASSERT_TRUE(Host.Lobby->SetMatchmakingServer("127.0.0.1", "9000", 3));
        ASSERT_TRUE(Client.Lobby->SetMatchmakingServer("127.0.0.1", "9000", 3));
    }
    void TearDown() override
    {
        // Shutdown waits (in real time) for unanswered messages; none are wanted here.
        for (auto* side : {&Host, &Client})
            if (side->Lobby)
                side->Lobby->GetSocket().ClearQueues();
    }
    void Run(float seconds)
    {
        for (int i = 0; i < int(seconds * 10.0f + 0.5f); ++i) {
            Server.Update(0.1f);
            Host.Lobby->Update(0.1f);
            Client.Lobby->Update(0.1f);
        }
    }
    void List()
    {
        Run(8.5f); // the earlier request ends
        Client.Lobby->RequestServerList(3);
        Run(3.0f);
    }

    // The events outlive the lobby: a lobby that leaves on its destruction
    // still reports it.
    struct Side {
        std::vector<Event> Events;
        std::unique_ptr<KLobby> Lobby;
    };
    std::shared_ptr<KMemoryUdpNetwork> Network = KMemoryUdpNetwork::Create();
    MatchmakingServer Server{Network->CreateSocket()};
    Side Host;
    Side Client;
};

TEST_F(MatchmakingServerTest, AHostIsListedJoinedLeftAndEndsItsGame)
{
    Host.Lobby->RegisterHost("Evening", 3);
    Host.Lobby->SetServerProperty("Evening", "ProjectVersion", "1.00.0000");
    List();
    ASSERT_EQ(1u, Client.Lobby->GetServers().size());
    const KServerEntry entry = Client.Lobby->GetServers()[0];
    EXPECT_EQ("Evening", entry.Name);
    EXPECT_EQ(KMemoryUdpNetwork::Loopback(5000), entry.Address);
    EXPECT_EQ("1.00.0000", entry.Properties.at("ProjectVersion").first);

    Client.Lobby->JoinServer(entry);
    Run(6.0f);
    EXPECT_EQ(std::vector<Event>{Event(4, 0)}, Client.Events);
    EXPECT_EQ(std::vector<Event>{Event(2, 0)}, Host.Events);
    EXPECT_TRUE(Host.Lobby->IsGameRunning());

    Client.Lobby->LeaveLobby();
    Run(2.0f);
    EXPECT_EQ(Event(3, 0), Host.Events.back());
    EXPECT_TRUE(Host.Lobby->GetClients().empty());

    Client.Events.clear();
    Client.Lobby->JoinServer(entry);
    Run(6.0f);
    ASSERT_EQ(1u, Host.Lobby->GetClients().size());
    Host.Lobby->LeaveLobby();
    Run(2.0f);
    EXPECT_EQ((std::vector<Event>{{4, 0}, {5, 0}, {1, 0}}), Client.Events);
    EXPECT_EQ(KLobby::Idle, Client.Lobby->GetState());
    EXPECT_TRUE(Server.GetHosts().empty());
}

TEST_F(MatchmakingServerTest, OnlyHostsOfTheSameGameIdAreListedAndSilentHostsExpire)
{
    KLobby other(Network->CreateSocket());
    ASSERT_TRUE(other.Open("5001"));
    ASSERT_TRUE(other.SetMatchmakingServer("127.0.0.1", "9000", 4));
    Host.Lobby->RegisterHost("Three", 3);
    other.RegisterHost("Four", 4);
    for (int i = 0; i < 20; ++i)
        other.Update(0.1f);
    List();
    ASSERT_EQ(1u, Client.Lobby->GetServers().size());
    EXPECT_EQ("Three", Client.Lobby->GetServers()[0].Name);
    // The other host stops sending keep-alives (it is no longer updated).
    Run(50.0f);
    ASSERT_EQ(1u, Server.GetHosts().size());
    EXPECT_EQ("Three", Server.GetHosts()[0].Name);
    other.GetSocket().ClearQueues();
}

} // namespace
