#pragma once
// Shared pieces of the network tests: peers on an in-memory network that
// speak the lobby's messages by hand (a matchmaking server, a host, a
// client, a stranger), and a fixture with one lobby at port 5000 whose
// matchmaking server is the peer at port 9000. Time is simulated: every
// step updates everyone with the same dt.
#include "net/KLobby.h"
#include "net/KLobbyMessage.h"
#include "net/KNetDatagram.h"
#include "platform/KMemoryUdp.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

class KTestPeer {
public:
    KTestPeer(const std::shared_ptr<KMemoryUdpNetwork>& network, uint16_t port) : Socket(network->CreateSocket())
    {
        Socket.Bind(port);
    }
    void Send(uint16_t toPort, const KLobbyMessage& message, bool reliable = true)
    {
        const KNameId to = Socket.EnterAddress(KMemoryUdpNetwork::Loopback(toPort));
        const std::vector<uint8_t> payload = KWriteLobbyMessage(message);
        Socket.Send(payload.data(), payload.size(), reliable, to);
    }
    void Update(float dt)
    {
        Socket.Update(dt);
        KNetReceived received;
        while (Socket.Receive(received)) {
            KLobbyMessage message;
            if (KReadLobbyMessage(received.Payload.data(), received.Payload.size(), message))
                Received.push_back(message);
        }
    }
    int CountReceived(int32_t type) const
    {
        int count = 0;
        for (const KLobbyMessage& message : Received)
            count += message.Type == type;
        return count;
    }

    KNetSocket Socket;
    std::vector<KLobbyMessage> Received;
};

inline KLobbyMessage KMessageOfType(int32_t type)
{
    KLobbyMessage message;
    message.Type = type;
    return message;
}

// Acknowledgements sent from one port to another so far.
inline int KCountAcks(const KMemoryUdpNetwork& network, uint16_t from, uint16_t to)
{
    int count = 0;
    for (const KMemoryUdpNetwork::Datagram& datagram : network.GetSent())
        count += datagram.From.Port == from && datagram.To.Port == to && datagram.Bytes.size() >= 2 &&
                 KNetHeader::IsAck(uint16_t(datagram.Bytes[0] | datagram.Bytes[1] << 8));
    return count;
}

class KLobbyTest : public ::testing::Test {
public:
    static constexpr uint16_t LobbyPort = 5000;
    static constexpr uint16_t ServerPort = 9000;
    static constexpr int32_t GameId = 7;

    void SetUp() override
    {
        Lobby = std::make_unique<KLobby>(Network->CreateSocket());
        ASSERT_TRUE(Lobby->Open("5000"));
        Lobby->SetCallbacks([this](const void*, int size) { DataSizes.push_back(size); },
                            [this](int code, int peer) { Events.push_back({code, peer}); });
        Lobby->SetServerCallback([this](const KServerEntry* entry) {
            if (entry)
                Listed.push_back(entry->Name);
            else
                ++ListEnds;
        });
        ASSERT_TRUE(Lobby->SetMatchmakingServer("127.0.0.1", "9000", GameId));
    }
    void TearDown() override
    {
        // Shutdown waits (in real time) for unanswered messages; none are wanted here.
        if (Lobby)
            Lobby->GetSocket().ClearQueues();
        Lobby.reset();
    }

    // Everyone updated every 0.1 s of simulated time.
    void Run(float seconds, std::initializer_list<KTestPeer*> others = {})
    {
        for (int i = 0; i < int(seconds * 10.0f + 0.5f); ++i) {
            Lobby->Update(0.1f);
            Server.Update(0.1f);
            for (KTestPeer* peer : others)
                peer->Update(0.1f);
        }
    }
    KLobbyMessage Entry(int32_t counter, const char* name, uint16_t hostPort)
    {
        KLobbyMessage entry = KMessageOfType(KLobbyListEntry);
        entry.Counter = counter;
        entry.ServerId = 40 + hostPort % 10;
        entry.HostId = 1;
        entry.Address = KMemoryUdpNetwork::Loopback(hostPort);
        entry.Name = name;
        return entry;
    }
    // Hosting, with the peer at clientPort announced by the server.
    void HostWithClient(uint16_t clientPort)
    {
        Lobby->RegisterHost("Mine", GameId);
        KLobbyMessage notice = KMessageOfType(KLobbyJoinNotice);
        notice.Address = KMemoryUdpNetwork::Loopback(clientPort);
        Server.Send(LobbyPort, notice);
        Run(2.5f);
        ASSERT_EQ(1u, Lobby->GetClients().size());
    }

    std::shared_ptr<KMemoryUdpNetwork> Network = KMemoryUdpNetwork::Create();
    KTestPeer Server{Network, ServerPort};
    std::unique_ptr<KLobby> Lobby;
    std::vector<std::pair<int, int>> Events;
    std::vector<int> DataSizes;
    std::vector<std::string> Listed;
    int ListEnds = 0;
};
