#include "online/KHttpClient.h"
#include "tests/support/KScriptedTcpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using KClock = std::chrono::steady_clock;

const std::string Answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";

KHttpRequest LoopbackRequest(uint16_t port, KHttpMethod method = KHttpMethod::Get)
{
    KHttpRequest request;
    request.MutexName = "test_mutex";
    request.Method = method;
    request.Host = "127.0.0.1";
    request.Port = port;
    request.Path = "/kiln/kiln_porter_info.ini";
    request.Referer = "KILN Test (GET)";
    return request;
}

// What the callbacks of one request saw.
struct Calls {
    std::mutex Lock;
    int Completed = 0;
    int TimedOut = 0;
    KHttpResponse Response;

    void Watch(KHttpRequest& request)
    {
        request.OnComplete = [this](const KHttpResponse& response) {
            std::lock_guard<std::mutex> guard(Lock);
            ++Completed;
            Response = response;
        };
        request.OnTimeout = [this] {
            std::lock_guard<std::mutex> guard(Lock);
            ++TimedOut;
        };
    }
};

struct TextCase {
    const char* Name;
    KHttpMethod Method;
    std::optional<std::string> User;
    std::optional<std::string> Password;
    std::string Body;
    std::string Expected;
};

TEST(KHttpClient, SendsTheExactRequestTexts)
{
    const std::string get = "GET /kiln/kiln_porter_info.ini HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const std::string post = "POST /kiln/kiln_porter_info.ini HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const std::string tail = "Connection: close\r\nReferer: KILN Test (GET)\r\n";
    const std::string auth = "Authorization: Basic a2lsbl9jbGllbnQ6UW03I3RXMiF4Wjlw\r\n";
    const std::string body("pa\0ck\r\n", 7);
    const std::string postFields = "Content-Type: text/plain\r\nContent-Length: 7\r\n\r\n";
    const TextCase cases[] = {
        {"GET", KHttpMethod::Get, {}, {}, "", get + tail + "\r\n"},
        {"GET with credentials", KHttpMethod::Get, "kiln_client", "Qm7#tW2!xZ9p", "", get + auth + tail + "\r\n"},
        {"empty password still sends the header", KHttpMethod::Get, "kiln_client", "", "",
         get + "Authorization: Basic a2lsbl9jbGllbnQ6\r\n" + tail + "\r\n"},
        {"user without password sends none", KHttpMethod::Get, "kiln_client", {}, "", get + tail + "\r\n"},
        {"POST", KHttpMethod::Post, {}, {}, body, post + tail + postFields + body + "\r\n"},
        {"POST with credentials", KHttpMethod::Post, "kiln_client", "Qm7#tW2!xZ9p", body,
         post + auth + tail + postFields + body + "\r\n"},
    };
    for (const TextCase& c : cases) {
        KScriptedTcpServer server({{Answer, 0.0, ""}});
        KHttpRequest request = LoopbackRequest(server.Port(), c.Method);
        request.AuthUser = c.User;
        request.AuthPassword = c.Password;
        request.Body = c.Body;
        KHttpResponse response;
        EXPECT_EQ(KHttpOutcome::Response, RunHttpRequest(request, response)) << c.Name;
        EXPECT_EQ("ok", response.Body) << c.Name;
        ASSERT_EQ(1u, server.Requests().size()) << c.Name;
        EXPECT_EQ(c.Expected, server.Requests()[0]) << c.Name;
    }
}

TEST(KHttpClient, DeliversA404BodyToOnCompleteLikeAnyAnswer)
{
    KScriptedTcpServer server({{"HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 9\r\n\r\nnot here!trailing", 0.0,
                                ""}});
    Calls calls;
    KHttpRequest request = LoopbackRequest(server.Port());
    calls.Watch(request);
    ASSERT_TRUE(StartHttpRequest(request));
    WaitForHttpRequests();
    EXPECT_EQ(1, calls.Completed);
    EXPECT_EQ(0, calls.TimedOut);
    EXPECT_EQ("not here!", calls.Response.Body);
    EXPECT_TRUE(calls.Response.IsText);
}

TEST(KHttpClient, TakesOnlyTheFirstChunkAndKeepsABinaryBodyToItsLength)
{
    const struct {
        const char* Name;
        KScriptedReply Reply;
        std::string Body;
        bool IsText;
    } cases[] = {
        // The chunks arrive in separate sends, as a server streams them.
        {"chunked", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/plain\r\n\r\n4\r\nfirs", 0.05,
                     "\r\n6\r\nsecond\r\n0\r\n\r\n"},
         "firs", true},
        {"image", {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 5\r\n\r\n" + std::string("\0\1\2\3\4X", 6), 0.0, ""},
         std::string("\0\1\2\3\4", 5), false},
    };
    for (const auto& c : cases) {
        KScriptedTcpServer server({c.Reply});
        KHttpResponse response;
        EXPECT_EQ(KHttpOutcome::Response, RunHttpRequest(LoopbackRequest(server.Port()), response)) << c.Name;
        EXPECT_EQ(c.Body, response.Body) << c.Name;
        EXPECT_EQ(c.IsText, response.IsText) << c.Name;
    }
}

TEST(KHttpClient, ASilentServerPastTheIdleLimitCallsOnTimeoutAndNotOnComplete)
{
    KScriptedTcpServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n", 5.0, "ok"}});
    Calls calls;
    KHttpRequest request = LoopbackRequest(server.Port());
    request.Timeout = 0.3f;
    calls.Watch(request);
    KClock::time_point start = KClock::now();
    ASSERT_TRUE(StartHttpRequest(request));
    WaitForHttpRequests();
    double seconds = std::chrono::duration<double>(KClock::now() - start).count();
    EXPECT_EQ(0, calls.Completed);
    EXPECT_EQ(1, calls.TimedOut);
    // Ended by the idle limit, not by the server's close after 5 s.
    EXPECT_LT(seconds, 4.0);
}

TEST(KHttpClient, EveryArrivalRestartsTheIdleLimit)
{
    // Eight bytes 0.2 s apart: 1.6 s in all, never 1 s without data.
    KScriptedReply trickle{"HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n", 0.0, "abcdefgh", 0.2};
    KScriptedTcpServer server({trickle});
    KHttpRequest request = LoopbackRequest(server.Port());
    request.Timeout = 1.0f;
    KHttpResponse response;
    EXPECT_EQ(KHttpOutcome::Response, RunHttpRequest(request, response));
    EXPECT_EQ("abcdefgh", response.Body);
}

TEST(KHttpClient, ARefusedConnectionCallsNothing)
{
    Calls calls;
    KHttpRequest request = LoopbackRequest(KClosedLoopbackPort());
    calls.Watch(request);
    ASSERT_TRUE(StartHttpRequest(request));
    WaitForHttpRequests();
    EXPECT_EQ(0, calls.Completed);
    EXPECT_EQ(0, calls.TimedOut);
    KHttpResponse response;
    EXPECT_EQ(KHttpOutcome::NoConnection, RunHttpRequest(request, response));
}

TEST(KHttpClient, AServerThatClosesWithoutAHeaderBlockCallsNothing)
{
    KScriptedTcpServer server({{"HTTP/1.1 200 OK\r\n", 0.0, ""}});
    Calls calls;
    KHttpRequest request = LoopbackRequest(server.Port());
    calls.Watch(request);
    ASSERT_TRUE(StartHttpRequest(request));
    WaitForHttpRequests();
    EXPECT_EQ(0, calls.Completed);
    EXPECT_EQ(0, calls.TimedOut);
}

TEST(KHttpClient, AResponseLargerThanItsCapIsDroppedAndCallsNothing)
{
    // A server that keeps sending is never idle: only the cap ends it.
    const std::string body(8192, 'x');
    KScriptedTcpServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 8192\r\n\r\n" + body, 0.0, ""}});
    Calls calls;
    KHttpRequest request = LoopbackRequest(server.Port());
    request.MaxResponseBytes = 4096;
    calls.Watch(request);
    ASSERT_TRUE(StartHttpRequest(request));
    WaitForHttpRequests();
    EXPECT_EQ(0, calls.Completed);
    EXPECT_EQ(0, calls.TimedOut);
    request.MaxResponseBytes = 16384;
    KHttpResponse response;
    EXPECT_EQ(KHttpOutcome::Response, RunHttpRequest(request, response)) << "under the cap it arrives whole";
    EXPECT_EQ(body, response.Body);
}

TEST(KHttpClient, ARequestWithoutAMutexNameIsNotSent)
{
    KScriptedTcpServer server({{Answer, 0.0, ""}});
    Calls calls;
    KHttpRequest request = LoopbackRequest(server.Port());
    request.MutexName.clear();
    calls.Watch(request);
    EXPECT_FALSE(StartHttpRequest(request));
    WaitForHttpRequests();
    EXPECT_EQ(0, calls.Completed);
    EXPECT_TRUE(server.Requests().empty());
}

TEST(KHttpClient, RequestsOfOneKindRunOneAfterAnother)
{
    KScriptedTcpServer server({{Answer, 0.3, ""}});
    Calls first, second;
    KHttpRequest request = LoopbackRequest(server.Port());
    first.Watch(request);
    ASSERT_TRUE(StartHttpRequest(request));
    second.Watch(request);
    ASSERT_TRUE(StartHttpRequest(request));
    WaitForHttpRequests();
    EXPECT_EQ(1, first.Completed);
    EXPECT_EQ(1, second.Completed);
    EXPECT_EQ(2u, server.Requests().size());
    EXPECT_EQ(1, server.MostOpenAtOnce());
}

TEST(KHttpClient, RequestsOfDifferentKindsOverlap)
{
    // Long enough that the second connects while the first is held, however slow the machine.
    KScriptedTcpServer server({{Answer, 1.5, ""}});
    Calls first, second;
    KHttpRequest request = LoopbackRequest(server.Port());
    first.Watch(request);
    ASSERT_TRUE(StartHttpRequest(request));
    request.MutexName = "other_test_mutex";
    second.Watch(request);
    ASSERT_TRUE(StartHttpRequest(request));
    WaitForHttpRequests();
    EXPECT_EQ(1, first.Completed);
    EXPECT_EQ(1, second.Completed);
    EXPECT_EQ(2, server.MostOpenAtOnce());
}

TEST(KHttpClient, WaitingReturnsOnlyAfterEveryCallbackRan)
{
    KScriptedTcpServer server({{Answer, 0.0, ""}});
    std::atomic<int> finished{0};
    const char* kinds[] = {"patchinfo_test", "matchmaking_test", "uploader_test"};
    for (const char* kind : kinds) {
        KHttpRequest request = LoopbackRequest(server.Port());
        request.MutexName = kind;
        request.OnComplete = [&finished](const KHttpResponse&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ++finished;
        };
        ASSERT_TRUE(StartHttpRequest(request));
    }
    WaitForHttpRequests();
    EXPECT_EQ(3, finished.load());
    EXPECT_EQ(0, ActiveHttpRequests());
}

} // namespace
