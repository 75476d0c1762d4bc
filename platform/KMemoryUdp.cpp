/*
 * Carries datagrams between sockets of one process through a queue for each bound port. A socket
 * keeps its port and a shared reference to the network, which does the work. Sending records the
 * datagram, asks the route for its fate, then queues, holds or discards it; receiving pops the
 * oldest one queued. A pending reset is used up by whichever of the two calls comes next on that
 * port.
 */
#include "platform/KMemoryUdp.h"

#include <algorithm>
#include <cstring>

namespace {

class KMemoryUdpSocket final : public KUdpSocket {
public:
    explicit KMemoryUdpSocket(std::shared_ptr<KMemoryUdpNetwork> network) : Network(std::move(network)) {}
    ~KMemoryUdpSocket() override { Close(); }

    bool Open(uint16_t port) override
    {
        Close();
        // Bind writes the number it chose for port 0 back into port, so the socket stores the real
        // one.
        if (!Network->Bind(port))
            return false;
        Port = port;
        Bound = true;
        return true;
    }
    void Close() override
    {
        // After a failed Open the queue at that port may be another socket's, so only a bound
        // socket removes one.
        if (Bound)
            Network->Unbind(Port);
        Bound = false;
    }
    bool IsOpen() const override { return Bound; }
    uint16_t GetPort() const override { return Bound ? Port : 0; }
    KUdpResult SendTo(const KNetAddress& to, const uint8_t* data, size_t size) override
    {
        return Bound ? Network->Send(Port, to, data, size) : KUdpResult::Error;
    }
    KUdpResult ReceiveFrom(uint8_t* buffer, size_t capacity, size_t& size, KNetAddress& from) override
    {
        size = 0;
        return Bound ? Network->Receive(Port, buffer, capacity, size, from) : KUdpResult::Error;
    }

private:
    std::shared_ptr<KMemoryUdpNetwork> Network;
    uint16_t Port = 0;
    bool Bound = false;
};

} // namespace

std::unique_ptr<KUdpSocket> KMemoryUdpNetwork::CreateSocket()
{
    return std::make_unique<KMemoryUdpSocket>(shared_from_this());
}

KNetAddress KMemoryUdpNetwork::Loopback(uint16_t port)
{
    KNetAddress address;
    address.Ip[0] = 127;
    address.Ip[3] = 1;
    address.Port = port;
    return address;
}

bool KMemoryUdpNetwork::Bind(uint16_t& port)
{
    if (port == 0) {
        while (Queues.count(NextEphemeral))
            ++NextEphemeral;
        port = NextEphemeral++;
    }
    // An existing queue is left as it is and gives false, so a port already taken cannot be bound
    // twice.
    return Queues.emplace(port, std::deque<Datagram>()).second;
}

void KMemoryUdpNetwork::Unbind(uint16_t port) { Queues.erase(port); }

bool KMemoryUdpNetwork::TakeReset(uint16_t port)
{
    auto it = ResetPorts.find(port);
    if (it == ResetPorts.end())
        return false;
    ResetPorts.erase(it);
    return true;
}

KUdpResult KMemoryUdpNetwork::Send(uint16_t fromPort, const KNetAddress& to, const uint8_t* data, size_t size)
{
    // A send that answers Reset ends here: its datagram is neither recorded nor routed.
    if (TakeReset(fromPort))
        return KUdpResult::Reset;
    Datagram datagram{Loopback(fromPort), to, std::vector<uint8_t>(data, data + size)};
    Sent.push_back(datagram);
    const Fate fate = Route ? Route(datagram) : Fate::Deliver;
    if (fate == Fate::Deliver)
        Deliver(datagram);
    else if (fate == Fate::Hold)
        Held.push_back(datagram);
    return KUdpResult::Ok;
}

void KMemoryUdpNetwork::Deliver(const Datagram& datagram)
{
    auto it = Queues.find(datagram.To.Port);
    // A datagram for an unbound port or another address vanishes, though Send still answers Ok.
    if (it != Queues.end() && datagram.To == Loopback(datagram.To.Port))
        it->second.push_back(datagram);
}

void KMemoryUdpNetwork::ReleaseHeld()
{
    std::vector<Datagram> held;
    // Held is emptied first and the route is not asked again, so each datagram is released once.
    held.swap(Held);
    for (const Datagram& datagram : held)
        Deliver(datagram);
}

void KMemoryUdpNetwork::Inject(const KNetAddress& from, uint16_t toPort, const std::vector<uint8_t>& bytes)
{
    Deliver(Datagram{from, Loopback(toPort), bytes});
}

KUdpResult KMemoryUdpNetwork::Receive(uint16_t port, uint8_t* buffer, size_t capacity, size_t& size,
                                      KNetAddress& from)
{
    if (TakeReset(port))
        return KUdpResult::Reset;
    auto it = Queues.find(port);
    if (it == Queues.end() || it->second.empty())
        return KUdpResult::Empty;
    const Datagram datagram = std::move(it->second.front());
    it->second.pop_front();
    // The full length is reported even when the copy is cut: 100 bytes read into a 64-byte buffer
    // give size 100.
    size = datagram.Bytes.size();
    if (size > 0)
        std::memcpy(buffer, datagram.Bytes.data(), std::min(size, capacity));
    from = datagram.From;
    return KUdpResult::Ok;
}
