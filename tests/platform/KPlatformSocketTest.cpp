/*
 * Exercises the client socket against a scripted server on the loopback: a reply in two parts, a
 * refused connection, an empty host and a peer that has closed. ReceiveAll drains a connection and
 * counts the waits, which shows a stall in the reply and also lets a test go on only after the
 * peer's close.
 */
#include "platform/KPlatformSocket.h"
#include "tests/support/KScriptedTcpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using KClock = std::chrono::steady_clock;

double SecondsSince(KClock::time_point start)
{
    return std::chrono::duration<double>(KClock::now() - start).count();
}

// Receives until the peer closes, bounded by a few seconds.
std::string ReceiveAll(KPlatformSocket& socket, int& waits)
{
    std::string bytes;
    char chunk[64];
    waits = 0;
    KClock::time_point start = KClock::now();
    // Each receive waits at most 0.05 seconds, so the limit is overrun by little. A close and a
    // failure both end the loop, and the caller cannot tell which it was.
    while (SecondsSince(start) < 5.0) {
        size_t got = 0;
        KPlatformSocket::ReceiveResult result = socket.Receive(chunk, sizeof chunk, 0.05f, got);
        if (result == KPlatformSocket::ReceiveResult::Waiting)
            ++waits;
        else if (result == KPlatformSocket::ReceiveResult::Data)
            bytes.append(chunk, got);
        else
            break;
    }
    return bytes;
}

TEST(KPlatformSocket, SendsAndReceivesOverLoopbackAndReportsWaitsAndTheClose)
{
    // A pause of 0.3 seconds against receives of 0.05 leaves room for about six waits.
    KScriptedTcpServer server({{"first ", 0.3, "second"}});
    KPlatformSocket socket;
    ASSERT_TRUE(socket.Connect("localhost", server.Port(), 5.0f));
    const std::string request = "GET / HTTP/1.1\r\n\r\n";
    ASSERT_TRUE(socket.SendAll(request.data(), request.size(), 5.0f));
    int waits = 0;
    EXPECT_EQ("first second", ReceiveAll(socket, waits));
    // The stall between the two parts shows as bounded waits, not one blocked call.
    EXPECT_GT(waits, 0);
    ASSERT_EQ(1u, server.Requests().size());
    EXPECT_EQ(request, server.Requests()[0]);
}

TEST(KPlatformSocket, ARefusedConnectionFailsAtOnce)
{
    KPlatformSocket socket;
    KClock::time_point start = KClock::now();
    EXPECT_FALSE(socket.Connect("127.0.0.1", KClosedLoopbackPort(), 5.0f));
    EXPECT_FALSE(socket.IsOpen());
    // Well under the 5 second timeout, so a refusal that was merely waited out would fail here.
    EXPECT_LT(SecondsSince(start), 4.0);
    size_t got = 0;
    char byte = 0;
    EXPECT_EQ(KPlatformSocket::ReceiveResult::Failed, socket.Receive(&byte, 1, 0.0f, got));
    EXPECT_FALSE(socket.SendAll("x", 1, 0.0f));
}

TEST(KPlatformSocket, AnEmptyHostResolvesToNothing)
{
    KPlatformSocket socket;
    EXPECT_FALSE(socket.Connect("", 80, 1.0f));
}

TEST(KPlatformSocket, SendingToAClosedPeerFailsWithoutKillingTheProcess)
{
    KScriptedTcpServer server({{"", 0.0, ""}});
    KPlatformSocket socket;
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.Port(), 5.0f));
    const std::string request = "GET / HTTP/1.1\r\n\r\n";
    ASSERT_TRUE(socket.SendAll(request.data(), request.size(), 5.0f));
    int waits = 0;
    // Reading up to the close comes first, so that the sends below meet a peer that is gone.
    EXPECT_EQ("", ReceiveAll(socket, waits));
    // The peer is gone: sends fail (EPIPE or a reset), with SIGPIPE suppressed.
    const std::string large(1 << 20, 'x');
    // The system may accept the first data after the close into its buffers, so up to eight sends
    // of 1 MB are tried until one fails.
    bool sent = true;
    for (int attempt = 0; attempt < 8 && sent; ++attempt)
        sent = socket.SendAll(large.data(), large.size(), 1.0f);
    EXPECT_FALSE(sent);
}

} // namespace
