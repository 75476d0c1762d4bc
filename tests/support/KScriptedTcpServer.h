#pragma once
// A loopback TCP server for the HTTP client's tests: it listens on 127.0.0.1
// on a free port, reads each connection's request (the header block, then
// Content-Length bytes and, for a POST, the CRLF after them), records those
// bytes, and answers with its script: the first bytes, a stall, the second
// bytes (at once or trickled), then it closes. Connections are served concurrently, one thread each,
// so a client that failed to serialise its requests would be seen overlapping.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct KScriptedReply {
    std::string First;
    // Nothing is sent for this long (cut short when the server stops).
    double StallSeconds = 0.0;
    std::string Second;
    // When set, Second goes out one byte at a time with this gap between bytes.
    double TrickleSeconds = 0.0;
};

class KScriptedTcpServer {
public:
    // Connection n gets replies[n], the last one repeating.
    explicit KScriptedTcpServer(std::vector<KScriptedReply> replies);
    ~KScriptedTcpServer();
    KScriptedTcpServer(const KScriptedTcpServer&) = delete;
    KScriptedTcpServer& operator=(const KScriptedTcpServer&) = delete;

    uint16_t Port() const { return ListenPort; }
    // The requests received so far, in the order their connections were accepted.
    std::vector<std::string> Requests() const;
    // The most connections that were open at one time.
    int MostOpenAtOnce() const { return MostOpen.load(); }

private:
    void AcceptLoop();
    void Serve(int connection, size_t index);
    std::string ReadRequest(int connection);
    void Stall(double seconds);

    std::vector<KScriptedReply> Replies;
    int ListenHandle = -1;
    uint16_t ListenPort = 0;
    std::thread Acceptor;
    std::vector<std::thread> Workers;
    mutable std::mutex Lock;
    std::condition_variable Stopped;
    bool Stopping = false;
    std::vector<std::string> Received;
    std::atomic<int> Open{0};
    std::atomic<int> MostOpen{0};
};

// A loopback port on which nothing listens (bound once, then closed).
uint16_t KClosedLoopbackPort();
