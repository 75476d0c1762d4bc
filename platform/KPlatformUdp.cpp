/*
 * Implements the datagram interface on one non-blocking system socket and resolves names to IPv4
 * addresses. KNetAddress is converted to and from sockaddr_in at each system call, and errno is
 * folded into KUdpResult. Open has to succeed before any traffic: while the descriptor is -1,
 * sending and receiving answer Error and GetPort answers 0.
 */
#include "platform/KPlatformUdp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in ToSockaddr(const KNetAddress& address)
{
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(address.Port);
    std::memcpy(&out.sin_addr.s_addr, address.Ip, 4);
    return out;
}

KNetAddress FromSockaddr(const sockaddr_in& in)
{
    KNetAddress out;
    std::memcpy(out.Ip, &in.sin_addr.s_addr, 4);
    out.Port = ntohs(in.sin_port);
    return out;
}

// Must run straight after the failed call, before anything else can change errno. An interrupted
// call counts as Empty, so the caller simply tries again later.
KUdpResult ResultOfErrno()
{
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return KUdpResult::Empty;
    // Linux reports an ICMP port-unreachable only this way.
    if (errno == ECONNREFUSED || errno == ECONNRESET)
        return KUdpResult::Reset;
    return KUdpResult::Error;
}

class KSystemUdpSocket final : public KUdpSocket {
public:
    ~KSystemUdpSocket() override { Close(); }

    bool Open(uint16_t port) override
    {
        // Releases the old port first, so the same object can be opened on the same port again.
        Close();
        Fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
        if (Fd < 0)
            return false;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = htons(port);
        const int flags = fcntl(Fd, F_GETFL, 0);
        // The three failures share one exit, so a socket that is bound but still blocking is never
        // left open.
        if (bind(Fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 || flags < 0 ||
            fcntl(Fd, F_SETFL, flags | O_NONBLOCK) != 0) {
            Close();
            return false;
        }
        return true;
    }

    void Close() override
    {
        if (Fd >= 0)
            close(Fd);
        Fd = -1;
    }

    bool IsOpen() const override { return Fd >= 0; }

    uint16_t GetPort() const override
    {
        // The system is asked instead of remembering Open's argument, because with port 0 the
        // number is known only after the bind.
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (Fd < 0 || getsockname(Fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            return 0;
        return ntohs(local.sin_port);
    }

    KUdpResult SendTo(const KNetAddress& to, const uint8_t* data, size_t size) override
    {
        if (Fd < 0)
            return KUdpResult::Error;
        const sockaddr_in address = ToSockaddr(to);
        const ssize_t sent =
            sendto(Fd, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // A datagram goes out whole or not at all, so any other non-negative count is an Error. An
        // empty datagram returns 0, which equals size and is Ok.
        return sent == ssize_t(size) ? KUdpResult::Ok : (sent < 0 ? ResultOfErrno() : KUdpResult::Error);
    }

    KUdpResult ReceiveFrom(uint8_t* buffer, size_t capacity, size_t& size, KNetAddress& from) override
    {
        size = 0;
        if (Fd < 0)
            return KUdpResult::Error;
        sockaddr_in address{};
        socklen_t length = sizeof address;
        // MSG_TRUNC: the answer is the datagram's whole length, not what fitted.
        const ssize_t received =
            recvfrom(Fd, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&address), &length);
        if (received < 0)
            return ResultOfErrno();
        // A 1500-byte datagram read into 1200 bytes gives size 1500 with only 1200 written, so
        // compare size with capacity before reading the buffer. An empty datagram is Ok with size
        // 0.
        size = size_t(received);
        from = address.sin_family == AF_INET ? FromSockaddr(address) : KNetAddress{};
        return KUdpResult::Ok;
    }

private:
    int Fd = -1;
};

} // namespace

// The socket comes back closed; Open must follow.
std::unique_ptr<KUdpSocket> KCreateSystemUdpSocket() { return std::make_unique<KSystemUdpSocket>(); }

bool KResolveUdpAddress(const char* host, const char* service, KNetAddress& address)
{
    // getaddrinfo takes a null host as the local machine, so it is refused here rather than
    // resolved.
    if (!host || !service || !*host)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* results = nullptr;
    if (getaddrinfo(host, service, &hints, &results) != 0 || !results)
        return false;
    bool found = false;
    if (results->ai_family == AF_INET && results->ai_addrlen >= sizeof(sockaddr_in)) {
        // Copied out by value, because the list is freed below. On failure address keeps what the
        // caller had in it.
        address = FromSockaddr(*reinterpret_cast<const sockaddr_in*>(results->ai_addr));
        found = true;
    }
    freeaddrinfo(results);
    return found;
}
