/*
 * Runs a scripted server on one accepting thread and one worker thread per connection. The
 * acceptor numbers connections as they arrive, and that number selects both the slot for the
 * recorded request and the reply to play. Lock guards the recorded requests and the stop flag,
 * while the connection counters are atomic. Shutdown raises the flag, wakes the stalls and the
 * acceptor, and joins the acceptor before the workers, because it is the one that adds to their
 * list.
 */
#include "tests/support/KScriptedTcpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// A client that never finishes its request must not hang the test.
constexpr int RequestReadMilliseconds = 5000;

// The port is left at zero, so the system picks a free one and getsockname reads it back.
int ListenOnLoopback(uint16_t& port)
{
    int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (handle < 0 || bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(handle, 16) != 0 || getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        abort();
    port = ntohs(address.sin_port);
    return handle;
}

// Returns the total bytes to wait for, or 0 while the header block is incomplete. A POST with 60
// header bytes and Content-Length: 5 gives 60 + 5 + 2 = 67.
size_t ExpectedRequestSize(const std::string& request)
{
    size_t end = request.find("\r\n\r\n");
    if (end == std::string::npos)
        return 0;
    size_t size = end + 4;
    size_t field = request.find("Content-Length: ");
    // A match beyond the blank line belongs to the body and is not a header.
    if (field != std::string::npos && field < end)
        size += strtoul(request.c_str() + field + 16, nullptr, 10);
    if (request.compare(0, 5, "POST ") == 0)
        size += 2;
    return size;
}

void SendAll(int connection, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
        // connection into an error instead of a SIGPIPE that would end the test process.
        ssize_t sent = send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        done += size_t(sent);
    }
}

} // namespace

KScriptedTcpServer::KScriptedTcpServer(std::vector<KScriptedReply> replies) : Replies(std::move(replies))
{
    ListenHandle = ListenOnLoopback(ListenPort);
    // Started last, once the listening socket it uses exists.
    Acceptor = std::thread([this] { AcceptLoop(); });
}

KScriptedTcpServer::~KScriptedTcpServer()
{
    {
        std::lock_guard<std::mutex> guard(Lock);
        Stopping = true;
    }
    Stopped.notify_all();
    // Makes the blocked accept4 return. The handle is closed after the join, so its number cannot
    // be reused while the acceptor still needs it.
    shutdown(ListenHandle, SHUT_RDWR);
    Acceptor.join();
    close(ListenHandle);
    for (std::thread& worker : Workers)
        worker.join();
}

std::vector<std::string> KScriptedTcpServer::Requests() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Received;
}

void KScriptedTcpServer::AcceptLoop()
{
    for (size_t index = 0;; ++index) {
        int connection = accept4(ListenHandle, nullptr, nullptr, SOCK_CLOEXEC);
        // Held until the worker is started, so the slot in Received exists before Serve can write
        // to it.
        std::lock_guard<std::mutex> guard(Lock);
        if (connection < 0 || Stopping) {
            if (connection >= 0)
                close(connection);
            return;
        }
        int open = ++Open;
        int most = MostOpen.load();
        // A failed exchange reloads most, so the loop ends once the stored maximum is at least
        // open.
        while (open > most && !MostOpen.compare_exchange_weak(most, open)) {
        }
        Received.emplace_back();
        Workers.emplace_back([this, connection, index] { Serve(connection, index); });
    }
}

std::string KScriptedTcpServer::ReadRequest(int connection)
{
    std::string request;
    char chunk[4096];
    for (;;) {
        size_t expected = ExpectedRequestSize(request);
        if (expected != 0 && request.size() >= expected)
            return request;
        pollfd entry{connection, POLLIN, 0};
        // The time limit applies to each wait, not to the whole request; on timeout the bytes read
        // so far are returned.
        if (poll(&entry, 1, RequestReadMilliseconds) <= 0)
            return request;
        ssize_t got = recv(connection, chunk, sizeof chunk, 0);
        if (got <= 0)
            return request;
        request.append(chunk, size_t(got));
    }
}

void KScriptedTcpServer::Stall(double seconds)
{
    std::unique_lock<std::mutex> guard(Lock);
    // The predicate handles spurious wakeups and a stop that came before the wait began.
    Stopped.wait_for(guard, std::chrono::duration<double>(seconds), [this] { return Stopping; });
}

void KScriptedTcpServer::Serve(int connection, size_t index)
{
    std::string request = ReadRequest(connection);
    {
        std::lock_guard<std::mutex> guard(Lock);
        // Recorded before the reply is sent, so a client that has its answer can already find its
        // request in Requests().
        Received[index] = request;
    }
    // The index is clamped: with two replies, connections 1, 2 and 3 all get the second. An empty
    // script gives an empty reply, and the reference keeps that temporary alive.
    const KScriptedReply& reply = Replies.empty() ? KScriptedReply{} : Replies[std::min(index, Replies.size() - 1)];
    SendAll(connection, reply.First);
    if (reply.StallSeconds > 0.0)
        Stall(reply.StallSeconds);
    if (reply.TrickleSeconds > 0.0) {
        for (char byte : reply.Second) {
            Stall(reply.TrickleSeconds);
            SendAll(connection, std::string(1, byte));
        }
    } else {
        SendAll(connection, reply.Second);
    }
    // Counted down before the close, so a client that reconnects on seeing the close is not taken
    // for an overlap.
    --Open;
    close(connection);
}

uint16_t KClosedLoopbackPort()
{
    uint16_t port = 0;
    close(ListenOnLoopback(port));
    return port;
}
