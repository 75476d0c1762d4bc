/*
 * Holds one non-blocking IPv4 TCP connection and turns the caller's waits in seconds into poll
 * calls against a fixed deadline. Connect resolves the host, creates the descriptor and waits for
 * the handshake; SendAll and Receive then work on that descriptor, which is -1 while nothing is
 * open. A failed send or receive leaves the descriptor open, so it stays until Close, the next
 * Connect or the destructor.
 */
#include "platform/KPlatformSocket.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using KClock = std::chrono::steady_clock;

int MillisecondsLeft(KClock::time_point deadline)
{
    auto left = std::chrono::duration<double, std::milli>(deadline - KClock::now()).count();
    if (left <= 0.0)
        return 0;
    // Rounded up, so 0.3 ms left waits 1 ms rather than polling with 0 in a busy loop; the cap
    // keeps the value within poll's int.
    return left > 2.0e9 ? 2000000000 : int(std::ceil(left));
}

KClock::time_point DeadlineAfter(float seconds)
{
    // A negative or NaN wait fails the comparison and becomes 0, which turns the wait into a
    // single check.
    double bounded = seconds > 0.0f ? double(seconds) : 0.0;
    return KClock::now() + std::chrono::duration_cast<KClock::duration>(std::chrono::duration<double>(bounded));
}

// Waits for events on the descriptor until the deadline; interruptions do not
// shorten the wait. The returned events are 0 when the deadline passed.
short PollUntil(int handle, short events, KClock::time_point deadline)
{
    for (;;) {
        pollfd entry{handle, events, 0};
        // The time left is worked out anew each round, so a signal does not restart the full wait
        // either.
        int ready = poll(&entry, 1, MillisecondsLeft(deadline));
        if (ready > 0)
            return entry.revents;
        if (ready == 0)
            return 0;
        // A failure of poll itself is reported as POLLERR, so callers do not take it for a
        // timeout.
        if (errno != EINTR)
            return POLLERR;
    }
}

bool ResolveIpv4(const std::string& host, uint16_t port, sockaddr_in& address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return false;
    bool ok = found->ai_addrlen == sizeof address;
    if (ok)
        address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    return ok;
}

bool FinishConnect(int handle, KClock::time_point deadline)
{
    if (!(PollUntil(handle, POLLOUT, deadline) & (POLLOUT | POLLERR | POLLHUP)))
        return false;
    // A non-blocking connect becomes ready on failure as well as on success, so the outcome is
    // read from SO_ERROR, where 0 means connected.
    int error = 0;
    socklen_t length = sizeof error;
    return getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

} // namespace

KPlatformSocket::~KPlatformSocket() { Close(); }

void KPlatformSocket::Close()
{
    if (Handle >= 0)
        close(Handle);
    Handle = -1;
}

bool KPlatformSocket::Connect(const std::string& host, uint16_t port, float deadlineSeconds)
{
    Close();
    // Taken before the lookup, so time spent resolving counts: with 5 seconds given and 3 used by
    // the lookup, the handshake has 2 left.
    KClock::time_point deadline = DeadlineAfter(deadlineSeconds);
    sockaddr_in address{};
    if (!ResolveIpv4(host, port, address))
        return false;
    Handle = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (Handle < 0)
        return false;
    int result = connect(Handle, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (result == 0 || (errno == EINPROGRESS && FinishConnect(Handle, deadline)))
        return true;
    Close();
    return false;
}

bool KPlatformSocket::SendAll(const void* data, size_t size, float stallSeconds)
{
    const char* bytes = static_cast<const char*>(data);
    while (Handle >= 0 && size > 0) {
        ssize_t sent = send(Handle, bytes, size, MSG_NOSIGNAL);
        if (sent > 0) {
            bytes += sent;
            size -= size_t(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        // The buffer is full, so wait for room. Each such wait gets a fresh stallSeconds, so a
        // slow transfer that keeps moving may take longer than that in total.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            (PollUntil(Handle, POLLOUT, DeadlineAfter(stallSeconds)) & POLLOUT))
            continue;
        return false;
    }
    return Handle >= 0;
}

KPlatformSocket::ReceiveResult KPlatformSocket::Receive(void* buffer, size_t capacity, float waitSeconds,
                                                        size_t& received)
{
    received = 0;
    if (Handle < 0)
        return ReceiveResult::Failed;
    // A hang-up or error also ends the wait with non-zero events; recv below then tells which it
    // was.
    if (PollUntil(Handle, POLLIN, DeadlineAfter(waitSeconds)) == 0)
        return ReceiveResult::Waiting;
    ssize_t got = recv(Handle, buffer, capacity, 0);
    if (got > 0) {
        received = size_t(got);
        return ReceiveResult::Data;
    }
    // With no room in the buffer, 0 bytes says nothing about the peer, so it does not count as a
    // close.
    if (got == 0)
        return capacity == 0 ? ReceiveResult::Waiting : ReceiveResult::Closed;
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
        return ReceiveResult::Waiting;
    return ReceiveResult::Failed;
}
