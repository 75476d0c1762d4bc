#pragma once
// The HTTP client: one small HTTP/1.1 request per thread, to the web service.
//
// StartHttpRequest copies the request and runs it on a thread of its own: one
// TCP connection, one GET or POST with "Connection: close", read until the
// server closes, the body handed to OnComplete on that thread. Requests of one
// kind (one MutexName) run one after another; the application waits for all
// of them (WaitForHttpRequests) before it tears the engine down.
//
// Callbacks run on the request thread, never the main thread: a consumer that
// touches engine state stores its result first and then sets an atomic flag
// that the main loop polls.
//
// Nothing is retried. A failed resolution or connection calls nothing; an idle
// limit that passes calls OnTimeout and not OnComplete. Every request has an
// idle limit (KHttpDefaultIdleSeconds when Timeout is 0) and connects with a
// deadline, so a stalled server cannot hold the exit forever.
//
// Credentials are never logged, printed or kept beyond the request's copy.
#include "online/KHttpResponse.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

constexpr float KHttpDefaultIdleSeconds = 30.0f;
constexpr float KHttpConnectSeconds = 20.0f;
// Far above any patch file or document the service sends.
constexpr size_t KHttpDefaultMaxResponseBytes = size_t(256) << 20;

enum class KHttpMethod : int32_t { Get = 1, Post = 2 };

struct KHttpRequest {
    // Serialises requests of one kind: "patchinfo_mutex", "matchmaking_mutex",
    // "uploader_mutex". Required: a request without one is not sent.
    std::string MutexName;
    KHttpMethod Method = KHttpMethod::Get;
    std::string Host;
    uint16_t Port = 80;
    std::string Path;
    // Names the request kind to the service.
    std::string Referer;
    // The POST body (sent with Content-Type text/plain).
    std::string Body;
    // Idle limit while receiving, in seconds; 0 means KHttpDefaultIdleSeconds.
    float Timeout = 0.0f;
    // The most a response may hold, headers included; a larger one is dropped
    // like a failed connection.
    size_t MaxResponseBytes = KHttpDefaultMaxResponseBytes;
    // Basic credentials are sent when both are present (empty strings count).
    std::optional<std::string> AuthUser;
    std::optional<std::string> AuthPassword;
    std::function<void(const KHttpResponse& response)> OnComplete;
    std::function<void()> OnTimeout;
};

// Starts the request on its own thread; false when nothing was started (no
// mutex name, or no thread could be made). The caller may drop its record.
bool StartHttpRequest(const KHttpRequest& request);
// Blocks until every request thread started by StartHttpRequest has ended.
void WaitForHttpRequests();
// The number of request threads running now.
int32_t ActiveHttpRequests();

// NoConnection also covers a server that closed without sending a header block
// and one whose response outgrew MaxResponseBytes:
// either way there is no response and nothing is called.
enum class KHttpOutcome { Response, NoConnection, TimedOut };
// Runs the request on the calling thread (what a request thread does, without
// the mutex and the callbacks): the updater and tests use it directly.
KHttpOutcome RunHttpRequest(const KHttpRequest& request, KHttpResponse& response);
