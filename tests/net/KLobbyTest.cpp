/*
 * Drives one lobby against peers worked by hand on an in-memory network and checks what it lists,
 * reports, acknowledges and sends. A test queues messages from a peer, lets Run pass simulated
 * time, then reads what the fixture's callbacks logged (Listed, ListEnds, Events) and what the
 * peers received. Nothing arrives without such steps, and a peer other than the server moves only
 * if it is handed to Run. The sender table builds a new fixture by hand for each row, so no state
 * carries over.
 */
#include "tests/net/KLobbyTestSupport.h"

#include "base/KByteWriter.h"

namespace {

using Event = std::pair<int, int>;

TEST_F(KLobbyTest, AnEntryAnsweringAnOlderRequestIsIgnored)
{
    // SetUp named the matchmaking server, and that alone sent request 1. The entry with counter 0
    // below therefore counts as an answer to an older one.
    ASSERT_EQ(1, Lobby->GetListRequestCounter());
    Server.Send(LobbyPort, Entry(0, "Old", 6001));
    Server.Send(LobbyPort, Entry(1, "Current", 6002));
    Run(2.5f);
    ASSERT_EQ(1u, Lobby->GetServers().size());
    EXPECT_EQ("Current", Lobby->GetServers()[0].Name);
    EXPECT_EQ(std::vector<std::string>{"Current"}, Listed);
}

TEST_F(KLobbyTest, RefreshingTwiceWithinTheTimeoutSendsOneRequest)
{
    // The request from SetUp is still waiting, so this call and the next send nothing. The checks
    // come after 4 + 3 = 7 s, inside the 8 s limit.
    Lobby->RequestServerList(GameId);
    Run(4.0f);
    Lobby->RequestServerList(GameId);
    Run(3.0f);
    EXPECT_EQ(1, Server.CountReceived(KLobbyListRequest));
    EXPECT_EQ(1, Lobby->GetListRequestCounter());
    EXPECT_EQ(0, ListEnds);
    // The unanswered request ends at 8 s with the end-of-list call; then a
    // new request goes out with the next counter.
    Run(1.5f);
    EXPECT_EQ(1, ListEnds);
    EXPECT_FALSE(Lobby->IsWaitingForList());
    Lobby->RequestServerList(GameId);
    Run(1.5f);
    ASSERT_EQ(2, Server.CountReceived(KLobbyListRequest));
    EXPECT_EQ(2, Server.Received.back().Counter);
    EXPECT_EQ(GameId, Server.Received.back().GameId);
}

TEST_F(KLobbyTest, AClientSayingHelloTwiceKeepsItsIndex)
{
    // Bound before hosting starts, so the port exists when the host's own hello goes out to it.
    KTestPeer client(Network, 6000);
    HostWithClient(6000);
    client.Send(LobbyPort, KMessageOfType(KLobbyHello));
    client.Send(LobbyPort, KMessageOfType(KLobbyHello));
    Run(2.5f, {&client});
    EXPECT_EQ(1u, Lobby->GetClients().size());
    // Code 2 reports a client's hello, with the client's index beside it. The repeat reports index
    // 0 again and adds no second client.
    EXPECT_EQ((std::vector<Event>{{2, 0}, {2, 0}}), Events);
    // The host told the client its index when the server announced it.
    ASSERT_EQ(1, client.CountReceived(KLobbyHello));
    EXPECT_EQ(0, client.Received[0].Index);
    EXPECT_TRUE(Lobby->IsGameRunning());
}

TEST_F(KLobbyTest, ALeaveFromAClientNoLongerListedReportsMinusOneAndChangesNothing)
{
    KTestPeer client(Network, 6000);
    KTestPeer other(Network, 6001);
    HostWithClient(6000);
    KLobbyMessage notice = KMessageOfType(KLobbyJoinNotice);
    notice.Address = KMemoryUdpNetwork::Loopback(6001);
    Server.Send(LobbyPort, notice);
    Run(2.5f, {&client, &other});
    ASSERT_EQ(2u, Lobby->GetClients().size());
    // Two leaves in one batch: both pass while the client is listed; the
    // second finds it gone.
    client.Send(LobbyPort, KMessageOfType(KLobbyLeave));
    client.Send(LobbyPort, KMessageOfType(KLobbyLeave));
    Run(1.5f, {&client, &other});
    // Code 3 reports a leave. The first finds the client at index 0 and removes it; the second
    // finds no such client and gives -1, without touching the one that moved up to index 0.
    EXPECT_EQ((std::vector<Event>{{3, 0}, {3, -1}}), Events);
    ASSERT_EQ(1u, Lobby->GetClients().size());
    EXPECT_EQ(*Lobby->GetSocket().FindAddress(Lobby->GetClients()[0]), KMemoryUdpNetwork::Loopback(6001));
}

TEST_F(KLobbyTest, AMessageFromAStrangerIsIgnoredUnacknowledgedAndUnnamed)
{
    KTestPeer stranger(Network, 7000);
    HostWithClient(6000);
    // Carries the current counter, 1, so only its sender can be the reason it is refused.
    stranger.Send(LobbyPort, Entry(1, "Spoof", 7000));
    stranger.Send(LobbyPort, KMessageOfType(KLobbyLeave));
    stranger.Send(LobbyPort, KMessageOfType(KLobbyHello));
    Run(6.5f, {&stranger});
    EXPECT_TRUE(Lobby->GetServers().empty());
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(1u, Lobby->GetClients().size());
    EXPECT_EQ(0, KCountAcks(*Network, LobbyPort, 7000));
    // A refused sender leaves no trace: its address must not have been entered among the socket's
    // names.
    EXPECT_EQ(KEmptyName(), Lobby->GetSocket().FindName(KMemoryUdpNetwork::Loopback(7000)));
}

// Each row: who sends which type while the lobby is in which state; accepted
// messages are acknowledged, refused ones are not.
struct SenderCase {
    const char* Label;
    int32_t State;
    int32_t Type;
    uint16_t From;
    bool Accepted;
};

constexpr uint16_t kClientPort = 6000; // listed client, or joined host
constexpr uint16_t kStrangerPort = 7000;

// A fresh lobby and network per row.
class KLobbyWorld : public KLobbyTest {
public:
    // Gives the fixture the body that gtest's abstract Test class demands, so the table test can
    // create one as a plain object.
    void TestBody() override {}
};

// Rows come in near pairs that differ in sender or state: the server's join notice is taken while
// hosting and refused while idle. In the last row even the server is refused, since a registration
// is for a server to receive.
const SenderCase kSenderCases[] = {
    {"list entry from the server", KLobby::Idle, KLobbyListEntry, KLobbyTest::ServerPort, true},
    {"list entry from the host", KLobby::Joined, KLobbyListEntry, kClientPort, false},
    {"property from the server", KLobby::Idle, KLobbyProperty, KLobbyTest::ServerPort, true},
    {"property from a client", KLobby::Hosting, KLobbyProperty, kClientPort, false},
    {"join notice from the server while hosting", KLobby::Hosting, KLobbyJoinNotice, KLobbyTest::ServerPort, true},
    {"join notice from the server while idle", KLobby::Idle, KLobbyJoinNotice, KLobbyTest::ServerPort, false},
    {"join notice from a client", KLobby::Hosting, KLobbyJoinNotice, kClientPort, false},
    {"hello from a listed client", KLobby::Hosting, KLobbyHello, kClientPort, true},
    {"hello from the server", KLobby::Hosting, KLobbyHello, KLobbyTest::ServerPort, false},
    {"hello from the host joined", KLobby::Joined, KLobbyHello, kClientPort, true},
    {"hello from a stranger while joined", KLobby::Joined, KLobbyHello, kStrangerPort, false},
    {"leave from the host joined", KLobby::Joined, KLobbyLeave, kClientPort, true},
    {"leave from the server while joined", KLobby::Joined, KLobbyLeave, KLobbyTest::ServerPort, false},
    {"game data from a listed client", KLobby::Hosting, KLobbyGameData, kClientPort, true},
    {"game data from a stranger while hosting", KLobby::Hosting, KLobbyGameData, kStrangerPort, false},
    {"game data while idle", KLobby::Idle, KLobbyGameData, kClientPort, false},
    {"register host to a game", KLobby::Idle, KLobbyRegisterHost, KLobbyTest::ServerPort, false},
};

TEST(KLobbySenderChecks, EachTypeIsTakenOnlyFromThePeerThatMaySendIt)
{
    for (const SenderCase& row : kSenderCases) {
        SCOPED_TRACE(row.Label);
        KLobbyWorld test;
        // gtest does not run SetUp or TearDown for an object made this way, so each row calls both
        // itself.
        test.SetUp();
        KTestPeer client(test.Network, kClientPort);
        KTestPeer stranger(test.Network, kStrangerPort);
        if (row.State == KLobby::Hosting) {
            test.HostWithClient(kClientPort);
        } else if (row.State == KLobby::Joined) {
            KServerEntry host;
            // The same port plays the client while hosting and the host once joined, which lets
            // the table name both with kClientPort.
            host.Address = KMemoryUdpNetwork::Loopback(kClientPort);
            test.Lobby->JoinServer(host);
        }
        // Lets the messages of the setup and their acknowledgements pass first. With the record
        // then cleared, an acknowledgement counted below can only answer the message under test.
        test.Run(2.5f, {&client, &stranger});
        test.Network->ClearSent();
        KLobbyMessage message = KMessageOfType(row.Type);
        // Counter, address and data are filled in for every type, so that a refusal comes from the
        // sender or the state and not from a missing field.
        message.Counter = test.Lobby->GetListRequestCounter();
        message.Address = KMemoryUdpNetwork::Loopback(6500);
        message.Data = {1, 2, 3};
        KTestPeer* sender = row.From == KLobbyTest::ServerPort ? &test.Server
                            : row.From == kClientPort         ? &client
                                                              : &stranger;
        sender->Send(KLobbyTest::LobbyPort, message);
        test.Run(1.5f, {&client, &stranger});
        EXPECT_EQ(row.Accepted ? 1 : 0, KCountAcks(*test.Network, KLobbyTest::LobbyPort, row.From));
        test.TearDown();
    }
}

TEST_F(KLobbyTest, BrokenDatagramsAndMessagesAreDroppedAndTheLobbyGoesOn)
{
    // The broken bytes claim to come from the server, a sender the lobby listens to, so their form
    // is what gets them dropped.
    const KNetAddress server = KMemoryUdpNetwork::Loopback(ServerPort);
    const std::vector<std::vector<uint8_t>> broken = {
        {0x01},                                  // shorter than a header
        {0x00, 0x05, 4, 0, 0, 0},                // length 10 claimed, 4 bytes came
        std::vector<uint8_t>(200, 0x11),         // longer than any datagram
        {0x00, 0x81, 1, 0},                      // an acknowledgement without its id
        {0x00, 0x01, 4, 0},                      // a lobby message of two bytes
    };
    std::vector<std::vector<uint8_t>> datagrams = broken;
    // A list entry whose name claims 100 bytes where one came.
    KLobbyMessage entry = Entry(1, "x", 6001);
    std::vector<uint8_t> payload = KWriteLobbyMessage(entry);
    // The name comes last: four length bytes, the x and a zero. Six from the end is thus the low
    // byte of the length, which becomes 100; dropping the zero then leaves one byte of text.
    payload[payload.size() - 6] = 100;
    payload.pop_back();
    std::vector<uint8_t> datagram;
    KByteWriter writer(datagram);
    // The header is made from the shortened payload, so the datagram itself is well formed and the
    // false length is met only when the message is read.
    writer.U16(KNetHeader::Make(0, payload.size(), false, false));
    writer.Append(payload.data(), payload.size());
    datagrams.push_back(datagram);
    for (const std::vector<uint8_t>& bytes : datagrams)
        Network->Inject(server, LobbyPort, bytes);
    Run(0.5f);
    EXPECT_TRUE(Lobby->GetServers().empty());
    Server.Send(LobbyPort, Entry(1, "Fine", 6001));
    Run(1.5f);
    ASSERT_EQ(1u, Lobby->GetServers().size());
    EXPECT_EQ("Fine", Lobby->GetServers()[0].Name);
}

TEST_F(KLobbyTest, PropertiesReachTheEntriesOfThatName)
{
    Server.Send(LobbyPort, Entry(1, "Alpha", 6001));
    KLobbyMessage property = KMessageOfType(KLobbyProperty);
    property.Name = "Alpha";
    property.Key = "ProjectVersion";
    property.Value = "1.00.0000";
    Server.Send(LobbyPort, property);
    // Send has already turned the message into bytes, so the object can be reused. No entry is
    // called Beta: this property must neither create one nor end up on Alpha.
    property.Name = "Beta";
    Server.Send(LobbyPort, property);
    Run(2.5f);
    ASSERT_EQ(1u, Lobby->GetServers().size());
    const auto& properties = Lobby->GetServers()[0].Properties;
    ASSERT_EQ(1u, properties.size());
    EXPECT_EQ("1.00.0000", properties.at("ProjectVersion").first);
}

TEST_F(KLobbyTest, AHostNameTooLongForItsListEntryIsCutToFit)
{
    Lobby->RegisterHost(std::string(300, 'n'), GameId);
    EXPECT_TRUE(Lobby->SetServerProperty(std::string(300, 'n'), "EngineVersion", "1.05.0000"));
    EXPECT_FALSE(Lobby->SetServerProperty("Mine", "EngineVersion", std::string(100, 'v')));
    Run(1.5f);
    ASSERT_EQ(1, Server.CountReceived(KLobbyRegisterHost));
    // The call that returned false sent nothing, so only the first property arrives.
    ASSERT_EQ(1, Server.CountReceived(KLobbyProperty));
    // Received[0] is the list request from SetUp; the registration and the property follow it.
    // Both names must be cut alike, because a property finds its entry by name.
    EXPECT_EQ(KLobbyMaxServerName, Server.Received[1].Name.size());
    EXPECT_EQ(Server.Received[1].Name, Server.Received[2].Name);
    // Builds the entry a server would send out with the cut name and checks that it still fits
    // into one payload.
    KLobbyMessage entry = Entry(1, "", 6001);
    entry.Name = Server.Received[1].Name;
    EXPECT_LE(KWriteLobbyMessage(entry).size(), KNetMaxPayload);
}

TEST_F(KLobbyTest, TheHostLeavingEndsTheClientsGame)
{
    KTestPeer host(Network, 6000);
    KServerEntry entry;
    entry.ServerId = 44;
    entry.Address = KMemoryUdpNetwork::Loopback(6000);
    Lobby->JoinServer(entry);
    Run(1.5f, {&host});
    ASSERT_EQ(1, Server.CountReceived(KLobbyJoinRequest));
    EXPECT_EQ(44, Server.Received.back().ServerId);
    ASSERT_EQ(1, host.CountReceived(KLobbyHello));
    KLobbyMessage hello = KMessageOfType(KLobbyHello);
    hello.Index = 3;
    host.Send(LobbyPort, hello);
    host.Send(LobbyPort, KMessageOfType(KLobbyLeave));
    Run(1.5f, {&host});
    // The hello gives code 4 with the index 3 that the host assigned. The host's leave gives code
    // 5 and then code 1, the same closing event that LeaveLobby produces, though the test never
    // calls it here.
    EXPECT_EQ((std::vector<Event>{{4, 3}, {5, 0}, {1, 0}}), Events);
    EXPECT_EQ(KLobby::Idle, Lobby->GetState());
    EXPECT_FALSE(Lobby->IsGameRunning());
}

TEST_F(KLobbyTest, LeavingAsHostTellsEveryClientAndTheServerAtOnce)
{
    KTestPeer client(Network, 6000);
    HostWithClient(6000);
    Lobby->LeaveLobby();
    // No more updates of the lobby: the flush sent everything already.
    for (int i = 0; i < 3; ++i) {
        Server.Update(0.1f);
        client.Update(0.1f);
    }
    EXPECT_EQ(1, client.CountReceived(KLobbyLeave));
    EXPECT_EQ(1, Server.CountReceived(KLobbyLeave));
    EXPECT_TRUE(Lobby->GetClients().empty());
    // Nothing may stay queued for a later resend, since a lobby that has left might not be updated
    // again.
    EXPECT_FALSE(Lobby->GetSocket().HasQueued());
    EXPECT_EQ(Events.back(), Event(1, 0));
}

} // namespace
