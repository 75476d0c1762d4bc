#pragma once
// KMemoryUdp: a UDP network inside the process, for tests that must decide
// which datagrams arrive, and when. Every socket lives at 127.0.0.1; a
// datagram sent to a bound port is queued there at once, unless the route
// says to drop it or to hold it back (held datagrams arrive, in the order
// they were held, when ReleaseHeld is called: a later datagram overtakes
// them). Raw datagrams from any address can be injected, as a stranger or a
// broken peer would send them.
#include "platform/KPlatformUdp.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class KMemoryUdpNetwork : public std::enable_shared_from_this<KMemoryUdpNetwork> {
public:
    struct Datagram {
        KNetAddress From;
        KNetAddress To;
        std::vector<uint8_t> Bytes;
    };
    enum class Fate { Deliver, Drop, Hold };

    static std::shared_ptr<KMemoryUdpNetwork> Create() { return std::shared_ptr<KMemoryUdpNetwork>(new KMemoryUdpNetwork()); }
    std::unique_ptr<KUdpSocket> CreateSocket();

    // Decides each sent datagram's fate; none delivers everything.
    std::function<Fate(const Datagram&)> Route;
    void ReleaseHeld();
    void Inject(const KNetAddress& from, uint16_t toPort, const std::vector<uint8_t>& bytes);
    // The next call on the socket bound to port answers Reset once.
    void FailNextWithReset(uint16_t port) { ResetPorts[port] = true; }
    // Every datagram sent so far, whatever its fate.
    const std::vector<Datagram>& GetSent() const { return Sent; }
    void ClearSent() { Sent.clear(); }
    static KNetAddress Loopback(uint16_t port);

    // Used by the sockets.
    bool Bind(uint16_t& port);
    void Unbind(uint16_t port);
    KUdpResult Send(uint16_t fromPort, const KNetAddress& to, const uint8_t* data, size_t size);
    KUdpResult Receive(uint16_t port, uint8_t* buffer, size_t capacity, size_t& size, KNetAddress& from);

private:
    KMemoryUdpNetwork() = default;
    void Deliver(const Datagram& datagram);
    bool TakeReset(uint16_t port);

    std::map<uint16_t, std::deque<Datagram>> Queues; // one per bound port
    std::vector<Datagram> Held;
    std::vector<Datagram> Sent;
    std::map<uint16_t, bool> ResetPorts;
    uint16_t NextEphemeral = 40000;
};
