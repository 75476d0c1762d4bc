/*
 * Carries payloads over UDP, reliably when asked, between peers named in an address book. Send
 * only queues; Update does the network work by receiving, ageing timers and then flushing, so an
 * acknowledgement that has arrived cancels its resend and new acknowledgements can leave in the
 * same call. An arriving message passes the filter, then the duplicate check if it is reliable,
 * and waits in Incoming for Receive. A reliable message stays in PendingReliable until it is
 * acknowledged or its sends run out.
 */
#include "net/KNetSocket.h"

#include "base/KByteWriter.h"
#include "base/KText.h"
#include "net/KNetDatagram.h"

#include <algorithm>
#include <cstdio>

namespace {

// Process-wide, as peers see one sender per process.
int32_t g_NextAddressNumber = 0;
int g_NextReliableId = 0;

int TakeReliableId()
{
    const int id = g_NextReliableId;
    // The id has seven bits in the header, so 127 is followed by 0.
    g_NextReliableId = (g_NextReliableId + 1) & 0x7F;
    return id;
}

KNetMessage MakeMessage(uint16_t header, const uint8_t* payload, size_t size, const KNetAddress& to)
{
    KNetMessage message;
    message.Header = header;
    message.Address = to;
    // Data holds the complete datagram, header first, so a resend repeats the same bytes and id.
    // Header is kept beside it for matching acknowledgements.
    KByteWriter writer(message.Data);
    writer.U16(header);
    writer.Append(payload, size);
    return message;
}

} // namespace

void KNetSocket::SetNextAddressNumber(int32_t number) { g_NextAddressNumber = number % AddressNames; }
void KNetSocket::SetNextReliableId(int id) { g_NextReliableId = id & 0x7F; }

KNetSocket::KNetSocket(std::unique_ptr<KUdpSocket> udp) : Udp(std::move(udp)) {}

KNetSocket::~KNetSocket() { Close(); }

bool KNetSocket::Open(const char* port) { return Bind(KParseLeadingInt(port ? port : "")); }

bool KNetSocket::Bind(int32_t port)
{
    if (!Udp || port < 0 || port > 65535)
        return false;
    // An unbound socket tries successive ports, stopping at 65535: from 65534 at most two are
    // tried. A socket that already has a port tries only the one asked for.
    const int attempts = LocalPort < 0 ? BindAttempts : 1;
    for (int i = 0; i < attempts && port + i <= 65535; ++i) {
        if (Udp->Open(uint16_t(port + i))) {
            // Read back from the socket because port 0 lets the system choose, and Rebind needs
            // the actual number.
            LocalPort = Udp->GetPort();
            return true;
        }
    }
    return false;
}

void KNetSocket::Rebind()
{
    // Reopening on the same port keeps this side's port unchanged for its peers. Queues and
    // address book are untouched.
    if (Udp && LocalPort >= 0)
        Udp->Open(uint16_t(LocalPort));
}

void KNetSocket::Close()
{
    ClearQueues();
    // Names handed out earlier no longer lead to an address after this, so peers have to be
    // entered again.
    AddressBook.clear();
    if (Udp)
        Udp->Close();
    LocalPort = -1;
}

void KNetSocket::ClearQueues()
{
    Outgoing.clear();
    PendingReliable.clear();
    Incoming.clear();
    Recent.clear();
}

KNameId KNetSocket::Resolve(const char* host, const char* service)
{
    KNetAddress address;
    if (!KResolveUdpAddress(host, service, address))
        return KEmptyName();
    return EnterAddress(address);
}

KNameId KNetSocket::FindName(const KNetAddress& address) const
{
    for (const auto& [name, known] : AddressBook)
        if (known == address)
            return name;
    return KEmptyName();
}

const KNetAddress* KNetSocket::FindAddress(KNameId name) const
{
    auto it = AddressBook.find(name);
    return it != AddressBook.end() ? &it->second : nullptr;
}

KNameId KNetSocket::NewAddressName() const
{
    // The bound ends the search with an empty name when each possible name is taken.
    for (int32_t tried = 0; tried < AddressNames; ++tried) {
        char text[16];
        snprintf(text, sizeof text, "Addr%06d", int(g_NextAddressNumber));
        g_NextAddressNumber = (g_NextAddressNumber + 1) % AddressNames;
        const KNameId name = KName(text);
        if (!AddressBook.count(name))
            return name;
    }
    return KEmptyName();
}

KNameId KNetSocket::EnterAddress(const KNetAddress& address)
{
    // An address keeps one name, so callers can compare names instead of addresses, as the lobby
    // does when it looks for a client.
    const KNameId known = FindName(address);
    if (known != KEmptyName())
        return known;
    const KNameId name = NewAddressName();
    if (name != KEmptyName())
        AddressBook[name] = address;
    return name;
}

bool KNetSocket::Send(const uint8_t* payload, size_t size, bool reliable, KNameId to)
{
    const KNetAddress* address = FindAddress(to);
    if (!address || size > KNetMaxPayload || (size > 0 && !payload))
        return false;
    if (reliable) {
        KNetMessage message = MakeMessage(KNetHeader::Make(TakeReliableId(), size, true, false), payload, size, *address);
        // The message is not sent here: Flush sends it when this timer runs out and restarts the
        // timer after each try. Retries counts the tries, so a value of 3 allows sends at 2, 1 and
        // 0, and reaching -1 drops the message.
        message.Timer = ResendInterval;
        message.Retries = Sends;
        PendingReliable.push_back(std::move(message));
        return true;
    }
    // A full queue gives up its oldest entry for the new one. Reliable messages wait in their own
    // queue and are not displaced.
    if (Outgoing.size() >= MaxQueued)
        Outgoing.pop_front();
    Outgoing.push_back(MakeMessage(KNetHeader::Make(0, size, false, false), payload, size, *address));
    return true;
}

bool KNetSocket::Receive(KNetReceived& message)
{
    if (Incoming.empty())
        return false;
    message = std::move(Incoming.front());
    Incoming.pop_front();
    return true;
}

void KNetSocket::Update(float dt)
{
    ReceiveAll();
    Age(dt);
    Flush();
}

void KNetSocket::ReceiveAll()
{
    // Bounded so a flood cannot hold the frame forever, and stopped when the
    // queue is full: a reliable message taken now would be acknowledged and
    // then pushed out unread, and its sender would never send it again. What
    // is left waits in the system's buffer for the next frame.
    for (int i = 0; i < 4096 && Incoming.size() < MaxQueued && ReceiveOne(); ++i) {
    }
}

bool KNetSocket::ReceiveOne()
{
    if (!Udp || !Udp->IsOpen())
        return false;
    uint8_t buffer[KNetMaxDatagram];
    size_t received = 0;
    KNetAddress sender;
    const KUdpResult result = Udp->ReceiveFrom(buffer, sizeof buffer, received, sender);
    // The socket is reopened, but this receive still counts as failed, which ends the loop in
    // ReceiveAll until the next Update.
    if (result == KUdpResult::Reset)
        Rebind();
    if (result != KUdpResult::Ok)
        return false;
    BytesReceived += received;
    KNetDatagram datagram;
    // True means a datagram was consumed, not that it was good, so a malformed one does not stop
    // those behind it from being read.
    if (!KReadDatagram(buffer, received, datagram))
        return true;
    // Handled before the filter, which expects an application payload and would not recognise a
    // bare id.
    if (KNetHeader::IsAck(datagram.Header)) {
        TakeAck(datagram.AckedId, sender);
        return true;
    }
    // Must precede TakeReliable: a refused message is then neither acknowledged nor remembered,
    // and a resend is judged afresh.
    if (Filter && !Filter(sender, datagram.Payload, datagram.Length))
        return true;
    if (KNetHeader::IsReliable(datagram.Header) && !TakeReliable(datagram.Header, sender))
        return true;
    PushIncoming(datagram.Payload, datagram.Length, sender);
    return true;
}

void KNetSocket::TakeAck(int32_t id, const KNetAddress& sender)
{
    auto it = std::find_if(PendingReliable.begin(), PendingReliable.end(), [&](const KNetMessage& message) {
        // The sender must match as well as the id, so one peer cannot settle a message meant for
        // another. An acknowledgement that matches nothing has no effect.
        return KNetHeader::Id(message.Header) == id && message.Address == sender;
    });
    if (it != PendingReliable.end())
        PendingReliable.erase(it);
}

bool KNetSocket::TakeReliable(uint16_t header, const KNetAddress& sender)
{
    const int id = KNetHeader::Id(header);
    // Duplicates are acknowledged too. A resend suggests the earlier acknowledgement was lost, and
    // without another the sender would keep trying.
    QueueAck(id, sender);
    for (RecentReliable& recent : Recent) {
        if (KNetHeader::Id(recent.Header) == id && recent.Sender == sender) {
            // Each repeat restarts the window, so the id is remembered while resends keep coming.
            recent.Timer = DuplicateWindow;
            return false;
        }
    }
    Recent.push_back({header, sender, DuplicateWindow});
    return true;
}

void KNetSocket::QueueAck(int id, const KNetAddress& to)
{
    uint8_t payload[KNetAckLength];
    // Lowest byte first, as KReadDatagram reads it: id 5 becomes 05 00 00 00.
    for (size_t i = 0; i < KNetAckLength; ++i)
        payload[i] = uint8_t(uint32_t(id) >> (8 * i));
    if (Outgoing.size() >= MaxQueued)
        Outgoing.pop_front();
    Outgoing.push_back(MakeMessage(KNetHeader::Make(0, KNetAckLength, false, true), payload, KNetAckLength, to));
}

void KNetSocket::PushIncoming(const uint8_t* payload, size_t size, const KNetAddress& sender)
{
    if (Incoming.size() >= MaxQueued)
        Incoming.pop_front();
    KNetReceived message;
    if (size > 0)
        message.Payload.assign(payload, payload + size);
    message.Sender = sender;
    Incoming.push_back(std::move(message));
}

void KNetSocket::Age(float dt)
{
    for (RecentReliable& recent : Recent)
        recent.Timer -= dt;
    // Entries have to expire because ids repeat after 128 messages; a remembered one would make a
    // new message with the same id look like a duplicate.
    Recent.erase(std::remove_if(Recent.begin(), Recent.end(), [](const RecentReliable& r) { return r.Timer <= 0.0f; }),
                 Recent.end());
    for (KNetMessage& message : PendingReliable)
        message.Timer -= dt;
}

void KNetSocket::Flush()
{
    bool failed = false;
    // Messages whose sends ran out together all go in the same flush: one a
    // frame would hold the ones due behind them for as many frames.
    for (auto it = PendingReliable.begin(); it != PendingReliable.end() && !failed;) {
        if (it->Timer > 0.0f || it->Data.empty()) {
            ++it;
            continue;
        }
        // Counted before sending, so a try that fails uses up one send as well.
        --it->Retries;
        it->Timer = ResendInterval;
        if (it->Retries < 0) {
            it = PendingReliable.erase(it);
            continue;
        }
        // A failure ends the flush. Due messages behind this one keep their expired timers and are
        // tried in the next flush.
        failed = !SendDatagram(*it);
        ++it;
    }
    while (!failed && !Outgoing.empty()) {
        failed = !SendDatagram(Outgoing.front());
        // A message leaves the queue only once it is sent, so a failure keeps it at the front and
        // preserves the order.
        if (!failed)
            Outgoing.pop_front();
    }
}

bool KNetSocket::SendDatagram(const KNetMessage& message)
{
    if (!Udp || !Udp->IsOpen())
        return false;
    const KUdpResult result = Udp->SendTo(message.Address, message.Data.data(), message.Data.size());
    if (result == KUdpResult::Reset)
        Rebind();
    if (result != KUdpResult::Ok)
        return false;
    BytesSent += message.Data.size();
    return true;
}
