// The lobby's message reader over arbitrary payloads: what it reads must be
// written back to a message that reads the same, and a lobby that hosts must
// take the payload from its matchmaking server without harm.
#include "fuzz/KFuzzTarget.h"

#include "base/KByteWriter.h"
#include "net/KLobby.h"
#include "net/KLobbyMessage.h"
#include "net/KNetDatagram.h"
#include "platform/KMemoryUdp.h"

#include <vector>

namespace {

void CheckRoundTrip(const uint8_t* data, size_t size)
{
    KLobbyMessage message;
    if (!KReadLobbyMessage(data, size, message))
        return;
    const std::vector<uint8_t> written = KWriteLobbyMessage(message);
    KLobbyMessage again;
    if (!KReadLobbyMessage(written.data(), written.size(), again) || again.Type != message.Type ||
        again.Name != message.Name || again.Key != message.Key || again.Value != message.Value ||
        again.Data != message.Data || again.Address != message.Address || again.Index != message.Index)
        __builtin_trap();
}

void FeedHostingLobby(const uint8_t* data, size_t size)
{
    if (size > KNetMaxPayload)
        return;
    auto network = KMemoryUdpNetwork::Create();
    KLobby lobby(network->CreateSocket());
    if (!lobby.Open("5000") || !lobby.SetMatchmakingServer("127.0.0.1", "9000", 1))
        return;
    lobby.RegisterHost("Fuzz", 1);
    std::vector<uint8_t> datagram;
    KByteWriter writer(datagram);
    writer.U16(KNetHeader::Make(1, size, true, false));
    writer.Append(data, size);
    network->Inject(KMemoryUdpNetwork::Loopback(9000), 5000, datagram);
    lobby.Update(0.1f);
    lobby.GetSocket().ClearQueues();
}

} // namespace

KILN_FUZZ_TARGET(LobbyMessage)
{
    CheckRoundTrip(data, size);
    FeedHostingLobby(data, size);
    return 0;
}
