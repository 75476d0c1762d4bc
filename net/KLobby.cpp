/*
 * Runs the lobby on top of one KNetSocket: requests are encoded and queued there, and arriving
 * payloads come back through Update, which decodes them and hands them to a handler by type. The
 * constructor installs MayAccept as the socket's filter, so type, sender and current state are
 * judged before a payload is acknowledged or queued. Peers are known by address-book names, and
 * ServerName, HostName, Clients and LobbyState are shared by the filter, the handlers and the
 * timers. SetMatchmakingServer has to succeed before hosting, listing or joining, because those
 * send to ServerName.
 */
#include "net/KLobby.h"

#include "console/KConsole.h"
#include "net/KLobbyMessage.h"
#include "net/KNetDatagram.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

KLobby* g_Lobby = nullptr;

KLobbyMessage OfType(int32_t type)
{
    KLobbyMessage message;
    message.Type = type;
    return message;
}

} // namespace

KLobby& KLobby::Instance()
{
    if (!g_Lobby)
        g_Lobby = new KLobby(KCreateSystemUdpSocket());
    return *g_Lobby;
}

bool KLobby::Exists() { return g_Lobby != nullptr; }

void KLobby::Destroy()
{
    delete g_Lobby;
    g_Lobby = nullptr;
}

void KLobby::Replace(std::unique_ptr<KLobby> lobby)
{
    // The old lobby says goodbye and closes while the pointer still refers to it, so a callback it
    // raises on the way out finds it through Instance.
    Destroy();
    g_Lobby = lobby.release();
}

KLobby::KLobby(std::unique_ptr<KUdpSocket> udp) : Socket(std::move(udp))
{
    ServerName = KEmptyName();
    HostName = KEmptyName();
    // The filter captures this, so the object must stay at its address for as long as its socket
    // lives; copying is deleted for the class.
    Socket.SetAcceptFilter([this](const KNetAddress& sender, const uint8_t* payload, size_t size) {
        return MayAccept(sender, payload, size);
    });
}

KLobby::~KLobby() { Shutdown(); }

void KLobby::SetCallbacks(DataCallback onData, EventCallback onEvent)
{
    OnData = std::move(onData);
    OnEvent = std::move(onEvent);
}

bool KLobby::SetMatchmakingServer(const char* host, const char* port, int32_t gameId)
{
    // Resolve also enters the address in the book. When it fails, the previous server name and
    // game id stay in force.
    const KNameId server = Socket.Resolve(host, port);
    if (server == KEmptyName()) {
        KConsole::Print("Lobby: the matchmaking server %s:%s cannot be found", host ? host : "", port ? port : "");
        return false;
    }
    ServerName = server;
    GameId = gameId;
    RequestServerList(gameId);
    return true;
}

bool KLobby::SendMessage(KNameId to, const KLobbyMessage& message, bool reliable)
{
    // True means the message was queued, not that it arrived. An empty or unknown name and a
    // payload over 126 bytes give false.
    const std::vector<uint8_t> payload = KWriteLobbyMessage(message);
    return Socket.Send(payload.data(), payload.size(), reliable, to);
}

void KLobby::RegisterHost(const std::string& name, int32_t gameId)
{
    KLobbyMessage message = OfType(KLobbyRegisterHost);
    message.GameId = gameId;
    message.Name = name.substr(0, KLobbyMaxServerName);
    SendMessage(ServerName, message, true);
    LobbyState = Hosting;
    KeepAliveTimer = KeepAliveInterval;
    KConsole::Print("Lobby: hosting \"%s\"", message.Name.c_str());
}

bool KLobby::SetServerProperty(const std::string& name, const std::string& key, const std::string& value)
{
    KLobbyMessage message = OfType(KLobbyProperty);
    message.Name = name.substr(0, KLobbyMaxServerName); // as it was registered
    message.Key = key;
    message.Value = value;
    message.Flag = 0;
    // The fixed part is 20 bytes: 4 for the type, 5 for each of three strings and 1 for the flag.
    // With a 64-byte name, key and value share 126 - 20 - 64 = 42 bytes.
    if (KWriteLobbyMessage(message).size() > KNetMaxPayload) {
        KConsole::Print("Lobby: the property %s is too long to publish", key.c_str());
        return false;
    }
    return SendMessage(ServerName, message, true);
}

void KLobby::RequestServerList(int32_t gameId)
{
    if (WaitingForList)
        return;
    WaitingForList = true;
    ListTimer = ListTimeout;
    // The new number makes OnListEntry drop late answers to the previous request, which would
    // otherwise refill the list cleared here.
    ++ListRequestCounter;
    Servers.clear();
    KLobbyMessage message = OfType(KLobbyListRequest);
    message.GameId = gameId;
    message.Counter = ListRequestCounter;
    SendMessage(ServerName, message, true);
}

void KLobby::JoinServer(const KServerEntry& entry)
{
    // The server announces this client to the host, and the hello goes to the host directly. A
    // hello that overtakes the announcement is refused there without an acknowledgement, so it
    // stays pending here and a later resend can succeed once the host has listed us.
    KLobbyMessage request = OfType(KLobbyJoinRequest);
    request.ServerId = entry.ServerId;
    SendMessage(ServerName, request, true);
    HostName = Socket.EnterAddress(entry.Address);
    SendMessage(HostName, OfType(KLobbyHello), true);
    LobbyState = Joined;
}

void KLobby::LeaveLobby()
{
    // Raised before anything is torn down, so the callback still sees the old state and client
    // list. It is raised when idle as well.
    Notify(1, 0);
    if (LobbyState == Hosting) {
        for (KNameId client : Clients)
            SendMessage(client, OfType(KLobbyLeave), true);
        SendMessage(ServerName, OfType(KLobbyLeave), true);
        Clients.clear();
    } else if (LobbyState == Joined) {
        SendMessage(HostName, OfType(KLobbyLeave), true);
    }
    if (LobbyState != Idle)
        KConsole::Print("Lobby: left the game");
    HostName = KEmptyName();
    // Set before the flush because the socket's Update receives first: with the state idle,
    // MayAccept turns away hellos, leaves and game data that arrive at this point.
    LobbyState = Idle;
    // Every pending message goes out once, now: nobody stays to resend it.
    Socket.Update(1000.0f);
    // This empties the incoming queue too, so when OnLeave calls LeaveLobby from inside Update,
    // the receive loop there ends at its next Receive.
    Socket.ClearQueues();
}

void KLobby::Update(float dt)
{
    Socket.Update(dt);
    KNetReceived received;
    while (Socket.Receive(received)) {
        KLobbyMessage message;
        if (KReadLobbyMessage(received.Payload.data(), received.Payload.size(), message))
            Dispatch(message, received.Sender);
    }
    UpdateKeepAlive(dt);
    UpdateListTimer(dt);
}

void KLobby::UpdateKeepAlive(float dt)
{
    KeepAliveTimer -= dt;
    if (KeepAliveTimer > 0.0f)
        return;
    // The timer is set, not added to, so a long frame sends one round: with 15 s left and a dt of
    // 40 s it falls to -25 and restarts at 15. One timer serves the server, the host and the
    // clients.
    KeepAliveTimer = KeepAliveInterval;
    const KLobbyMessage keepAlive = OfType(KLobbyKeepAlive);
    if (ServerName != KEmptyName())
        SendMessage(ServerName, keepAlive, false);
    if (HostName != KEmptyName())
        SendMessage(HostName, keepAlive, false);
    for (KNameId client : Clients)
        SendMessage(client, keepAlive, false);
}

void KLobby::UpdateListTimer(float dt)
{
    if (!WaitingForList)
        return;
    // Arriving entries neither extend nor end the wait. The list stays open for the full
    // ListTimeout after the request, then the null entry closes it.
    ListTimer -= dt;
    if (ListTimer > 0.0f)
        return;
    ListTimer = -1.0f;
    // Cleared before the callback, so the callback can ask for a new list at once without
    // RequestServerList ignoring it.
    WaitingForList = false;
    if (OnServer)
        OnServer(nullptr);
}

bool KLobby::IsFrom(KNameId name, const KNetAddress& sender) const
{
    const KNetAddress* address = name != KEmptyName() ? Socket.FindAddress(name) : nullptr;
    return address && *address == sender;
}

// The place in Clients is the player number used in events and hellos; -1 means the sender is not
// listed.
int KLobby::ClientIndex(const KNetAddress& sender) const
{
    for (size_t i = 0; i < Clients.size(); ++i)
        if (IsFrom(Clients[i], sender))
            return int(i);
    return -1;
}

bool KLobby::MayAccept(const KNetAddress& sender, const uint8_t* payload, size_t size) const
{
    // Runs inside the socket's receive, before decoding, so it reads the little-endian type
    // itself: bytes 0A 00 00 00 give 10, a property.
    if (!payload || size < 4)
        return false;
    const int32_t type = int32_t(uint32_t(payload[0]) | uint32_t(payload[1]) << 8 | uint32_t(payload[2]) << 16 |
                                 uint32_t(payload[3]) << 24);
    const bool fromServer = IsFrom(ServerName, sender);
    const bool fromPeer = (LobbyState == Joined && IsFrom(HostName, sender)) ||
                          (LobbyState == Hosting && ClientIndex(sender) >= 0);
    switch (type) {
    case KLobbyKeepAlive: return fromServer || fromPeer;
    case KLobbyListEntry:
    case KLobbyProperty: return fromServer;
    case KLobbyJoinNotice: return fromServer && LobbyState == Hosting;
    case KLobbyHello:
    case KLobbyLeave:
    case KLobbyGameData: return fromPeer;
    // Register, list request and join request are addressed to the matchmaking server, so they are
    // refused here along with unknown types.
    default: return false;
    }
}

void KLobby::Dispatch(const KLobbyMessage& message, const KNetAddress& sender)
{
    switch (message.Type) {
    case KLobbyListEntry: OnListEntry(message); break;
    case KLobbyJoinNotice: OnJoinNotice(message); break;
    case KLobbyHello: OnHello(message, sender); break;
    case KLobbyLeave: OnLeave(sender); break;
    case KLobbyGameData:
        if (OnData)
            OnData(message.Data.data(), int(message.Data.size()));
        break;
    case KLobbyProperty: OnProperty(message); break;
    default: break;
    }
}

void KLobby::OnListEntry(const KLobbyMessage& message)
{
    if (message.Counter != ListRequestCounter)
        return;
    KServerEntry entry;
    entry.Name = message.Name;
    entry.HostId = message.HostId;
    entry.ServerId = message.ServerId;
    entry.Address = message.Address;
    // Growing the vector can move its entries, so the pointer passed to the callback holds only
    // until the next entry or list request.
    Servers.push_back(entry);
    if (OnServer)
        OnServer(&Servers.back());
}

void KLobby::OnJoinNotice(const KLobbyMessage& message)
{
    // Naming and listing the client is what lets its hello and game data through MayAccept. A
    // repeated notice finds the same name, adds no second entry and sends the same index again.
    const KNameId client = Socket.EnterAddress(message.Address);
    if (client == KEmptyName())
        return;
    auto it = std::find(Clients.begin(), Clients.end(), client);
    if (it == Clients.end())
        it = Clients.insert(Clients.end(), client);
    KLobbyMessage hello = OfType(KLobbyHello);
    hello.Index = int32_t(it - Clients.begin());
    SendMessage(client, hello, true);
}

void KLobby::OnHello(const KLobbyMessage& message, const KNetAddress& sender)
{
    if (LobbyState == Hosting) {
        int index = ClientIndex(sender);
        // The filter ran when the datagram arrived. A leave from the same sender handled earlier
        // in this Update may have removed it since, and then it is listed again at the end.
        if (index < 0) {
            Clients.push_back(Socket.EnterAddress(sender));
            index = int(Clients.size()) - 1;
        }
        KConsole::Print("Lobby: player %d joined", index);
        Notify(2, index);
    } else if (LobbyState == Joined) {
        KConsole::Print("Lobby: joined the game as player %d", int(message.Index));
        Notify(4, message.Index);
    }
}

void KLobby::OnLeave(const KNetAddress& sender)
{
    if (LobbyState == Hosting) {
        const int index = ClientIndex(sender);
        if (index >= 0) {
            // Later clients move down one place: when client 1 of 0, 1 and 2 leaves, the former 2
            // becomes 1. The event carries the number held before the removal.
            Clients.erase(Clients.begin() + index);
            KConsole::Print("Lobby: player %d left", index);
        }
        Notify(3, index);
    } else if (LobbyState == Joined) {
        KConsole::Print("Lobby: the host ended the game");
        // The application gets event 5 first and then event 1, which LeaveLobby raises.
        Notify(5, 0);
        LeaveLobby();
    }
}

void KLobby::OnProperty(const KLobbyMessage& message)
{
    // Entries sharing the name each take the property, and a later value for a key replaces the
    // earlier one. With no matching entry listed yet, the property is dropped.
    for (KServerEntry& entry : Servers)
        if (entry.Name == message.Name)
            entry.Properties[message.Key] = {message.Value, message.Flag};
}

void KLobby::Notify(int code, int peer)
{
    if (OnEvent)
        OnEvent(code, peer);
}

void KLobby::Shutdown()
{
    // LeaveLobby flushes and empties the queues itself, so the wait below serves messages queued
    // while idle. A second call, such as the destructor's after an explicit Shutdown, finds an
    // idle state and empty queues.
    if (LobbyState != Idle)
        LeaveLobby();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    while (Socket.HasQueued() && Clock::now() - start < std::chrono::duration<float>(ShutdownLimit)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const Clock::time_point now = Clock::now();
        // Passing the time really elapsed keeps resend timers true, whatever the sleep lasted.
        Socket.Update(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    Socket.ClearQueues();
    Socket.Close();
}
