#pragma once
// net/: the engine's peer-to-peer messaging and the lobby built on it.
//
// KNetSocket is the transport: one non-blocking UDP socket (platform/
// KPlatformUdp.h) with a thin layer of its own. Messages are short (a 2-byte
// header and at most 126 bytes, net/KNetDatagram.h). A reliable message is
// acknowledged by its receiver and sent again once a second until the
// acknowledgement comes, five sends in all; its first send waits for the
// flush after its one-second timer ran out, so every reliable message leaves
// about a second after it was queued. Receivers drop a reliable message they
// already took from the same sender in the last two seconds, acknowledging
// it again. The queue of unreliable messages to send holds 64; the 65th
// pushes out the oldest. Receiving stops for the frame when 64 messages wait
// to be read, so nothing acknowledged is ever dropped unread.
//
// Rules it keeps:
// - Peers are named by name handles "Addr000000".."Addr999999" from one
//   process-wide counter; a known address keeps its name, and when the
//   counter wraps it skips names still in use rather than reuse them.
// - An acknowledgement removes a pending message only when both its id and
//   its sender match: with 128 ids and several peers, a late answer from one
//   peer must not cancel what was sent to another.
// - Received messages carry their sender's address, not a name: the user
//   (the lobby) decides whom to accept and enters only those in the address
//   book. Its accept filter runs before a message is acknowledged, so a
//   message refused now is sent again by its peer and may be taken later.
// - A datagram that was cut, is longer than 128 bytes, or whose length field
//   claims more than arrived, is dropped whole.
// - A connection reset (a report that an earlier datagram found no listener)
//   makes a new socket bound to the same port; the failed call is not repeated.
//
// Main thread only. The lobby owns the one socket of the engine.
#include "content/KNameTable.h"
#include "platform/KPlatformUdp.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct KNetMessage {
    uint16_t Header = 0;
    std::vector<uint8_t> Data; // the datagram: header, then payload
    float Timer = 0.0f;
    int32_t Retries = 0;
    KNetAddress Address;
};

struct KNetReceived {
    std::vector<uint8_t> Payload;
    KNetAddress Sender;
};

class KNetSocket {
public:
    static constexpr size_t MaxQueued = 64;
    static constexpr float ResendInterval = 1.0f;
    static constexpr int32_t Sends = 5;
    static constexpr float DuplicateWindow = 2.0f;
    static constexpr int32_t AddressNames = 1000000;
    // Ports tried from the asked one when nothing was bound before.
    static constexpr int BindAttempts = 16;

    // Takes the payload of a message about to be acknowledged and queued;
    // false refuses it (no acknowledgement, nothing queued).
    using AcceptFilter = std::function<bool(const KNetAddress& sender, const uint8_t* payload, size_t size)>;

    explicit KNetSocket(std::unique_ptr<KUdpSocket> udp);
    ~KNetSocket();
    KNetSocket(const KNetSocket&) = delete;
    KNetSocket& operator=(const KNetSocket&) = delete;

    // Binds to the port the decimal text names (see Bind).
    bool Open(const char* port);
    // The first bind tries port, port + 1, ... (16 ports); a later one only port.
    bool Bind(int32_t port);
    void Close();

    // The name of the first IPv4 address of host and service, entered in the
    // address book; the empty name when it does not resolve.
    KNameId Resolve(const char* host, const char* service);
    // The address's name, entering it when new; the empty name only when
    // every name is in use.
    KNameId EnterAddress(const KNetAddress& address);
    // The address's name, or the empty name when it is not in the book.
    KNameId FindName(const KNetAddress& address) const;
    const KNetAddress* FindAddress(KNameId name) const;
    // Removes a name from the book; messages already queued still go out.
    void ForgetAddress(KNameId name) { AddressBook.erase(name); }

    // Queues a message to the peer of that name. False, and nothing queued,
    // for an unknown name or a payload longer than 126 bytes.
    bool Send(const uint8_t* payload, size_t size, bool reliable, KNameId to);
    // The oldest received message; false when none waits.
    bool Receive(KNetReceived& message);
    // Once per frame: receive, age the timers, send what is due.
    void Update(float dt);
    // Empties every queue (the address book stays).
    void ClearQueues();
    bool HasQueued() const { return !Outgoing.empty() || !PendingReliable.empty(); }
    void SetAcceptFilter(AcceptFilter filter) { Filter = std::move(filter); }

    int32_t GetLocalPort() const { return LocalPort; }
    uint64_t GetBytesSent() const { return BytesSent; }
    uint64_t GetBytesReceived() const { return BytesReceived; }
    size_t GetPendingCount() const { return PendingReliable.size(); }
    size_t GetOutgoingCount() const { return Outgoing.size(); }
    size_t GetIncomingCount() const { return Incoming.size(); }
    const std::map<KNameId, KNetAddress>& GetAddressBook() const { return AddressBook; }

    // The process-wide counters, for tests.
    static void SetNextAddressNumber(int32_t number);
    static void SetNextReliableId(int id);

private:
    struct RecentReliable {
        uint16_t Header;
        KNetAddress Sender;
        float Timer;
    };

    void ReceiveAll();
    // False when the socket has nothing more.
    bool ReceiveOne();
    void TakeAck(int32_t id, const KNetAddress& sender);
    // False when the message is a duplicate.
    bool TakeReliable(uint16_t header, const KNetAddress& sender);
    void QueueAck(int id, const KNetAddress& to);
    void PushIncoming(const uint8_t* payload, size_t size, const KNetAddress& sender);
    void Age(float dt);
    void Flush();
    bool SendDatagram(const KNetMessage& message);
    void Rebind();
    KNameId NewAddressName() const;

    std::unique_ptr<KUdpSocket> Udp;
    int32_t LocalPort = -1;
    std::map<KNameId, KNetAddress> AddressBook;
    std::deque<KNetMessage> Outgoing;
    std::deque<KNetMessage> PendingReliable;
    std::deque<KNetReceived> Incoming;
    std::vector<RecentReliable> Recent;
    uint64_t BytesSent = 0;
    uint64_t BytesReceived = 0;
    AcceptFilter Filter;
};
