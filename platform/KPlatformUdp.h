#pragma once
// KPlatformUdp: one non-blocking IPv4 datagram socket, the ground floor of the
// engine's peer-to-peer transport (net/KNetSocket.h).
//
// Addresses are plain values (four address bytes and a port, both in the
// order people write them), so nothing above this floor sees a system
// structure. A socket is opened bound to one port or not at all: trying the
// next port is the transport's decision. No SO_REUSEADDR, so a port another
// process holds fails to bind and the caller moves on.
//
// Receiving reports a datagram's real length even when it was longer than
// the buffer, so a caller can tell a truncated datagram from a whole one.
// Two backends: the system's sockets, and an in-memory network for tests that
// must lose, hold back or reorder datagrams deterministically.
#include <cstddef>
#include <cstdint>
#include <memory>

struct KNetAddress {
    uint8_t Ip[4] = {0, 0, 0, 0};
    uint16_t Port = 0;

    bool operator==(const KNetAddress& other) const
    {
        return Port == other.Port && Ip[0] == other.Ip[0] && Ip[1] == other.Ip[1] && Ip[2] == other.Ip[2] &&
               Ip[3] == other.Ip[3];
    }
    bool operator!=(const KNetAddress& other) const { return !(*this == other); }
};

enum class KUdpResult {
    Ok,
    Empty, // nothing to read, or the send would block
    Reset, // the report of an earlier datagram that reached no listener
    Error,
};

class KUdpSocket {
public:
    virtual ~KUdpSocket() = default;
    // Closes any socket held, then creates one bound to port on every local
    // address, non-blocking. False (and closed) when the port cannot be bound.
    virtual bool Open(uint16_t port) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // The port actually bound (the system's choice when 0 was asked for).
    virtual uint16_t GetPort() const = 0;
    virtual KUdpResult SendTo(const KNetAddress& to, const uint8_t* data, size_t size) = 0;
    // One datagram into buffer (at most capacity bytes); size is its whole
    // length, which exceeds capacity when the datagram was cut.
    virtual KUdpResult ReceiveFrom(uint8_t* buffer, size_t capacity, size_t& size, KNetAddress& from) = 0;
};

// The system's UDP socket.
std::unique_ptr<KUdpSocket> KCreateSystemUdpSocket();

// The first IPv4 address of host and service (a name or dotted address, a
// port number or service name); false when there is none.
bool KResolveUdpAddress(const char* host, const char* service, KNetAddress& address);
