#include "net/KNetDatagram.h"
#include "net/KNetSocket.h"
#include "platform/KMemoryUdp.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

uint16_t HeaderOf(const std::vector<uint8_t>& bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

class KNetSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(A.Bind(5000));
        ASSERT_TRUE(B.Bind(6000));
        ToB = A.EnterAddress(KMemoryUdpNetwork::Loopback(6000));
    }
    // Both sockets, every 0.1 s of simulated time; B's messages are collected.
    void Run(float seconds)
    {
        for (int i = 0; i < int(seconds * 10.0f + 0.5f); ++i) {
            Time += 0.1f;
            A.Update(0.1f);
            B.Update(0.1f);
            KNetReceived message;
            while (B.Receive(message))
                AtB.push_back(message.Payload);
        }
    }
    int SentFromAToB() const
    {
        int count = 0;
        for (const auto& datagram : Network->GetSent())
            count += datagram.From.Port == 5000 && datagram.To.Port == 6000;
        return count;
    }

    std::shared_ptr<KMemoryUdpNetwork> Network = KMemoryUdpNetwork::Create();
    KNetSocket A{Network->CreateSocket()};
    KNetSocket B{Network->CreateSocket()};
    KNameId ToB;
    std::vector<std::vector<uint8_t>> AtB;
    float Time = 0.0f;
};

TEST_F(KNetSocketTest, AReliableMessageLostOnceIsSentAgainAndDeliveredOnce)
{
    int dropped = 0;
    Network->Route = [&](const KMemoryUdpNetwork::Datagram& d) {
        return d.From.Port == 5000 && dropped++ == 0 ? KMemoryUdpNetwork::Fate::Drop : KMemoryUdpNetwork::Fate::Deliver;
    };
    const uint8_t payload[] = {1, 2, 3};
    ASSERT_TRUE(A.Send(payload, sizeof payload, true, ToB));
    Run(6.0f);
    ASSERT_EQ(1u, AtB.size());
    EXPECT_EQ(std::vector<uint8_t>({1, 2, 3}), AtB[0]);
    EXPECT_EQ(2, SentFromAToB());
    EXPECT_EQ(0u, A.GetPendingCount());
}

TEST_F(KNetSocketTest, TheSameReliableMessageTwiceIsDeliveredOnceAndAcknowledgedTwice)
{
    // The acknowledgement is lost, so A sends again within B's two seconds.
    Network->Route = [](const KMemoryUdpNetwork::Datagram& d) {
        return d.From.Port == 6000 ? KMemoryUdpNetwork::Fate::Drop : KMemoryUdpNetwork::Fate::Deliver;
    };
    const uint8_t payload[] = {9};
    A.Send(payload, 1, true, ToB);
    Run(2.5f);
    EXPECT_EQ(1u, AtB.size());
    int acks = 0;
    for (const auto& datagram : Network->GetSent())
        acks += datagram.From.Port == 6000 && KNetHeader::IsAck(HeaderOf(datagram.Bytes));
    EXPECT_EQ(2, acks);
}

TEST_F(KNetSocketTest, AnUnansweredReliableMessageIsSentFiveTimesOnceASecondThenDropped)
{
    std::vector<float> sentAt;
    Network->Route = [&](const KMemoryUdpNetwork::Datagram&) {
        sentAt.push_back(Time);
        return KMemoryUdpNetwork::Fate::Drop;
    };
    const uint8_t payload[] = {7};
    A.Send(payload, 1, true, ToB);
    Run(5.5f);
    EXPECT_EQ(1u, A.GetPendingCount());
    Run(1.0f);
    EXPECT_EQ(0u, A.GetPendingCount());
    ASSERT_EQ(5u, sentAt.size());
    for (size_t i = 0; i < sentAt.size(); ++i)
        EXPECT_NEAR(float(i + 1), sentAt[i], 0.15f) << "send " << i;
}

TEST_F(KNetSocketTest, TheSixtyFifthQueuedMessagePushesOutTheFirst)
{
    for (uint8_t i = 0; i < 65; ++i)
        A.Send(&i, 1, false, ToB);
    EXPECT_EQ(64u, A.GetOutgoingCount());
    Run(0.1f);
    ASSERT_EQ(64u, AtB.size());
    EXPECT_EQ(1, AtB.front()[0]);
    EXPECT_EQ(64, AtB.back()[0]);
}

TEST_F(KNetSocketTest, MoreReliableMessagesThanTheQueueHoldsAllArriveInOrder)
{
    for (uint8_t i = 0; i < 100; ++i)
        A.Send(&i, 1, true, ToB);
    Run(3.0f);
    ASSERT_EQ(100u, AtB.size());
    for (uint8_t i = 0; i < 100; ++i)
        EXPECT_EQ(i, AtB[i][0]);
}

TEST_F(KNetSocketTest, MessagesWhoseSendsRunOutTogetherLeaveTogether)
{
    const KNameId nowhere = A.EnterAddress(KMemoryUdpNetwork::Loopback(6999));
    for (uint8_t i = 0; i < 10; ++i)
        A.Send(&i, 1, true, nowhere);
    Run(5.5f);
    ASSERT_EQ(10u, A.GetPendingCount());
    for (int frame = 0; frame < 20 && A.GetPendingCount() == 10; ++frame)
        Run(0.1f);
    EXPECT_EQ(0u, A.GetPendingCount());
}

TEST_F(KNetSocketTest, AnAcknowledgementCountsOnlyFromThePeerItWasSentTo)
{
    KNetSocket stranger(Network->CreateSocket());
    ASSERT_TRUE(stranger.Bind(7000));
    KNetSocket::SetNextReliableId(5);
    const uint8_t payload[] = {1};
    A.Send(payload, 1, true, ToB);
    // The same id acknowledged by someone else first (ack bit, length 4, id 5).
    Network->Inject(KMemoryUdpNetwork::Loopback(7000), 5000, {0x00, 0x82, 5, 0, 0, 0});
    A.Update(0.1f);
    EXPECT_EQ(1u, A.GetPendingCount());
    Network->Inject(KMemoryUdpNetwork::Loopback(6000), 5000, {0x00, 0x82, 5, 0, 0, 0});
    A.Update(0.1f);
    EXPECT_EQ(0u, A.GetPendingCount());
}

TEST_F(KNetSocketTest, CutOverlongAndLyingDatagramsAreDroppedWhole)
{
    const KNetAddress from = KMemoryUdpNetwork::Loopback(6000);
    const std::vector<std::vector<uint8_t>> datagrams = {
        {},
        {0x00},
        {0x80, 0x01, 1, 2},                  // length 3, 2 bytes came
        std::vector<uint8_t>(129, 0),        // one byte longer than any datagram
        {0x00, 0x81, 1, 0},                  // acknowledgement with a 2-byte id
    };
    for (const auto& datagram : datagrams)
        Network->Inject(from, 5000, datagram);
    Network->Inject(from, 5000, {0x80, 0x01, 1, 2, 3}); // whole: length 3
    A.Update(0.1f);
    KNetReceived message;
    ASSERT_TRUE(A.Receive(message));
    EXPECT_EQ(std::vector<uint8_t>({1, 2, 3}), message.Payload);
    EXPECT_FALSE(A.Receive(message));
}

TEST_F(KNetSocketTest, PayloadsLongerThanADatagramHoldsAreRefused)
{
    std::vector<uint8_t> payload(KNetMaxPayload + 1, 1);
    EXPECT_FALSE(A.Send(payload.data(), payload.size(), true, ToB));
    EXPECT_FALSE(A.Send(payload.data(), KNetMaxPayload, true, KName("Addr_unknown")));
    EXPECT_TRUE(A.Send(payload.data(), KNetMaxPayload, false, ToB));
    Run(0.1f);
    ASSERT_EQ(1u, AtB.size());
    EXPECT_EQ(KNetMaxPayload, AtB[0].size());
}

struct NameCase {
    const char* Label;
    int32_t Counter;
    bool TakeFirstName; // Addr000000 is in use before the counter is set
    const char* Expected;
};

TEST(KNetAddressNames, TheCounterWrapsWithoutReusingANameInUse)
{
    const NameCase cases[] = {
        {"plain", 41, false, "Addr000041"},
        {"last before the wrap", 999999, false, "Addr999999"},
        {"wrapped to a free name", 1000000, false, "Addr000000"},
        {"wrapped onto a name in use", 1000000, true, "Addr000001"},
    };
    for (const NameCase& row : cases) {
        SCOPED_TRACE(row.Label);
        auto network = KMemoryUdpNetwork::Create();
        KNetSocket socket(network->CreateSocket());
        KNameId first;
        if (row.TakeFirstName) {
            KNetSocket::SetNextAddressNumber(0);
            first = socket.EnterAddress(KMemoryUdpNetwork::Loopback(1));
        }
        KNetSocket::SetNextAddressNumber(row.Counter);
        const KNameId name = socket.EnterAddress(KMemoryUdpNetwork::Loopback(2));
        EXPECT_STREQ(row.Expected, KNameText(name));
        EXPECT_EQ(name, socket.EnterAddress(KMemoryUdpNetwork::Loopback(2))) << "a known address keeps its name";
        if (row.TakeFirstName) {
            EXPECT_EQ(KMemoryUdpNetwork::Loopback(1), *socket.FindAddress(first));
        }
    }
}

TEST(KNetBind, ATakenPortMovesTheFirstBindOnAndAResetKeepsTheBoundPort)
{
    auto network = KMemoryUdpNetwork::Create();
    KNetSocket holder(network->CreateSocket());
    ASSERT_TRUE(holder.Open("12222"));
    KNetSocket socket(network->CreateSocket());
    ASSERT_TRUE(socket.Open("12222"));
    EXPECT_EQ(12223, socket.GetLocalPort());
    // A connection reset makes a new socket on the same port.
    network->FailNextWithReset(12223);
    socket.Update(0.1f);
    EXPECT_EQ(12223, socket.GetLocalPort());
    const uint8_t payload[] = {4};
    const KNameId to = holder.EnterAddress(KMemoryUdpNetwork::Loopback(12223));
    holder.Send(payload, 1, false, to);
    holder.Update(0.1f);
    socket.Update(0.1f);
    KNetReceived message;
    EXPECT_TRUE(socket.Receive(message));
    // A later bind tries only the port asked for.
    EXPECT_FALSE(socket.Bind(12222));
}

TEST(KNetLoopback, SystemSocketsDropDatagramsLongerThanTheBufferAndKeepReceiving)
{
    KNetSocket receiver(KCreateSystemUdpSocket());
    ASSERT_TRUE(receiver.Open("0"));
    std::unique_ptr<KUdpSocket> sender = KCreateSystemUdpSocket();
    ASSERT_TRUE(sender->Open(0));
    KNetAddress to;
    ASSERT_TRUE(KResolveUdpAddress("127.0.0.1", std::to_string(receiver.GetLocalPort()).c_str(), to));
    // Its header claims 3 bytes; the 300 bytes behind would be cut to 128.
    std::vector<uint8_t> overlong(300, 0);
    overlong[0] = 0x80;
    overlong[1] = 0x01;
    ASSERT_EQ(KUdpResult::Ok, sender->SendTo(to, overlong.data(), overlong.size()));
    const uint8_t whole[] = {0x80, 0x01, 7, 8, 9};
    ASSERT_EQ(KUdpResult::Ok, sender->SendTo(to, whole, sizeof whole));
    KNetReceived message;
    // Loopback delivers at once; a few updates allow for a busy machine.
    for (int i = 0; i < 200 && receiver.GetIncomingCount() == 0; ++i)
        receiver.Update(0.0f);
    ASSERT_TRUE(receiver.Receive(message));
    EXPECT_EQ(std::vector<uint8_t>({7, 8, 9}), message.Payload);
    EXPECT_FALSE(receiver.Receive(message));
    EXPECT_EQ(305u, receiver.GetBytesReceived());
}

} // namespace
