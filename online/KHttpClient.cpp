#include "online/KHttpClient.h"

#include "base/KBase64.h"
#include "platform/KNamedMutex.h"
#include "platform/KPlatformSocket.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using KClock = std::chrono::steady_clock;

constexpr size_t ReceiveChunk = 1024;

// The HTTP lock: the count of running request threads, and the wake-up of the
// exit's wait when it drops to zero.
std::mutex g_HttpLock;
std::condition_variable g_HttpIdle;
int32_t g_ActiveHttpRequests = 0;

std::string RequestText(const KHttpRequest& request)
{
    std::string text = request.Method == KHttpMethod::Post ? "POST " : "GET ";
    text += request.Path + " HTTP/1.1\r\nHost: " + request.Host + "\r\n";
    if (request.AuthUser && request.AuthPassword)
        text += "Authorization: Basic " + KBase64Encode(*request.AuthUser + ":" + *request.AuthPassword) + "\r\n";
    text += "Connection: close\r\nReferer: " + request.Referer + "\r\n";
    if (request.Method == KHttpMethod::Post) {
        text += "Content-Type: text/plain\r\nContent-Length: " + std::to_string(request.Body.size()) + "\r\n\r\n";
        // The CRLF after the body is not counted in Content-Length.
        text += request.Body + "\r\n";
    } else {
        text += "\r\n";
    }
    return text;
}

float IdleLimit(const KHttpRequest& request) { return request.Timeout > 0.0f ? request.Timeout : KHttpDefaultIdleSeconds; }

double SecondsSince(KClock::time_point start) { return std::chrono::duration<double>(KClock::now() - start).count(); }

enum class KReceiveEnd { Closed, Idle, TooLarge };

// Reads until the server closes. The idle limit is checked before each
// receive, and a receive waits no longer than what is left of it, so a silent
// server ends the request on time; a server that never stops sending ends it
// at the size cap instead of holding the exit and the memory forever.
KReceiveEnd ReceiveUntilClosed(KPlatformSocket& socket, float idleLimit, size_t maxBytes, std::string& received)
{
    char chunk[ReceiveChunk];
    KClock::time_point idleSince = KClock::now();
    for (;;) {
        double idle = SecondsSince(idleSince);
        if (idle > idleLimit)
            return KReceiveEnd::Idle;
        size_t got = 0;
        switch (socket.Receive(chunk, sizeof chunk, float(idleLimit - idle), got)) {
        case KPlatformSocket::ReceiveResult::Data:
            if (received.size() + got > maxBytes)
                return KReceiveEnd::TooLarge;
            received.append(chunk, got);
            idleSince = KClock::now();
            break;
        case KPlatformSocket::ReceiveResult::Waiting:
            break;
        case KPlatformSocket::ReceiveResult::Closed:
        case KPlatformSocket::ReceiveResult::Failed:
            return KReceiveEnd::Closed;
        }
    }
}

void FinishRequestThread()
{
    std::lock_guard<std::mutex> guard(g_HttpLock);
    --g_ActiveHttpRequests;
    // Notified under the lock: once the waiter sees zero, no thread touches
    // the lock or the condition again.
    g_HttpIdle.notify_all();
}

void HttpRequestThread(std::unique_ptr<KHttpRequest> request, std::mutex& kind)
{
    {
        std::lock_guard<std::mutex> serialised(kind);
        KHttpResponse response;
        KHttpOutcome outcome = RunHttpRequest(*request, response);
        if (outcome == KHttpOutcome::TimedOut && request->OnTimeout)
            request->OnTimeout();
        else if (outcome == KHttpOutcome::Response && request->OnComplete)
            request->OnComplete(response);
        // The copy (and its credentials) goes before the count drops, so
        // nothing of it outlives the exit's wait.
        request.reset();
    }
    FinishRequestThread();
}

} // namespace

KHttpOutcome RunHttpRequest(const KHttpRequest& request, KHttpResponse& response)
{
    response = KHttpResponse{};
    KPlatformSocket socket;
    if (!socket.Connect(request.Host, request.Port, KHttpConnectSeconds))
        return KHttpOutcome::NoConnection;
    const float idleLimit = IdleLimit(request);
    const std::string text = RequestText(request);
    if (!socket.SendAll(text.data(), text.size(), idleLimit))
        return KHttpOutcome::NoConnection;
    std::string received;
    const KReceiveEnd end = ReceiveUntilClosed(socket, idleLimit, request.MaxResponseBytes, received);
    socket.Close();
    if (end == KReceiveEnd::TooLarge)
        return KHttpOutcome::NoConnection;
    const bool parsed = ParseHttpResponse(received.data(), received.size(), response);
    if (end == KReceiveEnd::Idle)
        return KHttpOutcome::TimedOut;
    return parsed ? KHttpOutcome::Response : KHttpOutcome::NoConnection;
}

bool StartHttpRequest(const KHttpRequest& request)
{
    if (request.MutexName.empty())
        return false;
    std::mutex& kind = KNamedMutex::Get(request.MutexName);
    auto copy = std::make_unique<KHttpRequest>(request);
    // Counted before the thread starts: a thread that ended at once must not
    // leave the count one too high, nor let the exit's wait see zero early.
    {
        std::lock_guard<std::mutex> guard(g_HttpLock);
        ++g_ActiveHttpRequests;
    }
    try {
        std::thread(HttpRequestThread, std::move(copy), std::ref(kind)).detach();
    } catch (const std::system_error&) {
        FinishRequestThread();
        return false;
    }
    return true;
}

void WaitForHttpRequests()
{
    std::unique_lock<std::mutex> guard(g_HttpLock);
    g_HttpIdle.wait(guard, [] { return g_ActiveHttpRequests == 0; });
}

int32_t ActiveHttpRequests()
{
    std::lock_guard<std::mutex> guard(g_HttpLock);
    return g_ActiveHttpRequests;
}
