// The transport's datagram reader over arbitrary bytes, as a peer or a
// stranger could send them, then the same bytes through a socket: nothing
// that arrives may yield a payload longer than a datagram holds.
#include "fuzz/KFuzzTarget.h"

#include "net/KNetDatagram.h"
#include "net/KNetSocket.h"
#include "platform/KMemoryUdp.h"

#include <algorithm>
#include <vector>

KILN_FUZZ_TARGET(NetDatagram)
{
    uint8_t held[KNetMaxDatagram] = {};
    const size_t kept = std::min(size, KNetMaxDatagram);
    std::copy(data, data + kept, held);
    KNetDatagram datagram;
    if (KReadDatagram(held, size, datagram) && datagram.Length > KNetMaxPayload)
        __builtin_trap();

    auto network = KMemoryUdpNetwork::Create();
    KNetSocket socket(network->CreateSocket());
    if (!socket.Bind(5000))
        return 0;
    network->Inject(KMemoryUdpNetwork::Loopback(6000), 5000, std::vector<uint8_t>(data, data + size));
    socket.Update(0.1f);
    KNetReceived message;
    while (socket.Receive(message))
        if (message.Payload.size() > KNetMaxPayload)
            __builtin_trap();
    return 0;
}
