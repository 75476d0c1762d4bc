#pragma once
// A TCP client connection on the system's sockets, for the HTTP client.
//
// Every wait is bounded by the caller: the connect by a deadline (the system's
// own wait is about two minutes, and the exit waits for every request), sends
// and receives by how long the caller is willing to see nothing happen, so it
// can apply its idle limit between two waits. A peer that went away makes a
// send fail instead of raising SIGPIPE. The connection closes with the object.
#include <cstddef>
#include <cstdint>
#include <string>

class KPlatformSocket {
public:
    enum class ReceiveResult {
        Data,    // some bytes arrived
        Waiting, // nothing arrived within the wait
        Closed,  // the peer closed the connection
        Failed,  // the connection broke, or none is open
    };

    KPlatformSocket() = default;
    ~KPlatformSocket();
    KPlatformSocket(const KPlatformSocket&) = delete;
    KPlatformSocket& operator=(const KPlatformSocket&) = delete;

    // Resolves host as IPv4 (the first address only) and connects to its port,
    // giving up after deadlineSeconds. Resolution itself is the system's and
    // takes as long as it takes.
    bool Connect(const std::string& host, uint16_t port, float deadlineSeconds);
    bool IsOpen() const { return Handle >= 0; }
    // Sends every byte; false when the connection broke or the peer took
    // nothing for stallSeconds.
    bool SendAll(const void* data, size_t size, float stallSeconds);
    // Waits at most waitSeconds for bytes, then takes up to capacity of them.
    ReceiveResult Receive(void* buffer, size_t capacity, float waitSeconds, size_t& received);
    void Close();

private:
    int Handle = -1;
};
