#pragma once
// KLobby: hosting a game under a name, listing the games others host for the
// same game id, and joining one. A matchmaking server keeps the list; hosts
// and clients then talk directly over the transport (net/KNetSocket.h).
//
// States: 0 idle, 1 hosting (RegisterHost), 2 joined (JoinServer); LeaveLobby,
// or the host's leave, returns to 0. A host numbers its clients by their
// place in its list.
//
// Each message type is taken only from the peer that may send it: list
// entries and properties from the matchmaking server, join notices from it
// while hosting, hellos, leaves and game data from the joined host or a
// listed client. Anything else is refused before the transport acknowledges
// it, and nobody enters the address book by sending: only the server, the
// host joined and the clients announced by the server are ever named.
//
// Only the list is awaited: a request that gets no answer ends after 8 s with
// the end-of-list call (a null entry), and a request made while another is
// outstanding does nothing. The request counter is echoed by the server, so
// entries answering an older request are ignored.
//
// The engine has one lobby (Instance), opened at start-up on the LocalPort
// setting and updated once per frame; its callbacks are the application's
// OnNetMessage and OnNetEvent. Event codes: 1 this side leaves, 2 a client
// said hello (its index), 3 a client left (its index, -1 when not listed),
// 4 the host said hello (our index), 5 the host left.
// Main thread only; shutdown says goodbye and sends what is queued, for at
// most 10 s.
#include "net/KNetSocket.h"
#include "net/KServerEntry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct KLobbyMessage;

class KLobby {
public:
    enum State : int32_t { Idle = 0, Hosting = 1, Joined = 2 };
    static constexpr float KeepAliveInterval = 15.0f;
    static constexpr float ListTimeout = 8.0f;
    static constexpr float ShutdownLimit = 10.0f;

    using DataCallback = std::function<void(const void* data, int size)>;
    using EventCallback = std::function<void(int code, int peer)>;
    // Each arriving entry, then null at the end of the list.
    using ServerCallback = std::function<void(const KServerEntry* entry)>;

    static KLobby& Instance();
    static bool Exists();
    static void Destroy();
    // Puts lobby in the singleton's place (tests give it an in-memory network).
    static void Replace(std::unique_ptr<KLobby> lobby);

    explicit KLobby(std::unique_ptr<KUdpSocket> udp);
    ~KLobby();
    KLobby(const KLobby&) = delete;
    KLobby& operator=(const KLobby&) = delete;

    bool Open(const char* port) { return Socket.Open(port); }
    void SetCallbacks(DataCallback onData, EventCallback onEvent);
    void SetServerCallback(ServerCallback onServer) { OnServer = std::move(onServer); }

    // Names the matchmaking server and the game id, then asks for the list.
    bool SetMatchmakingServer(const char* host, const char* port, int32_t gameId);
    int32_t GetGameId() const { return GameId; }
    bool HasServer() const { return ServerName != KEmptyName(); }

    // The name is cut to fit the list entry the server must send back.
    void RegisterHost(const std::string& name, int32_t gameId);
    // False when the message would not fit a transport message.
    bool SetServerProperty(const std::string& name, const std::string& key, const std::string& value);
    void RequestServerList(int32_t gameId);
    void JoinServer(const KServerEntry& entry);
    void LeaveLobby();
    void Update(float dt);
    // Leaves, sends what is queued (at most ShutdownLimit seconds) and closes.
    void Shutdown();

    int32_t GetState() const { return LobbyState; }
    // A game runs: joined, or hosting with at least one client.
    bool IsGameRunning() const { return LobbyState == Joined || (LobbyState == Hosting && !Clients.empty()); }
    const std::vector<KServerEntry>& GetServers() const { return Servers; }
    bool IsWaitingForList() const { return WaitingForList; }
    int32_t GetListRequestCounter() const { return ListRequestCounter; }
    const std::vector<KNameId>& GetClients() const { return Clients; }
    KNetSocket& GetSocket() { return Socket; }

private:
    bool SendMessage(KNameId to, const KLobbyMessage& message, bool reliable);
    bool MayAccept(const KNetAddress& sender, const uint8_t* payload, size_t size) const;
    bool IsFrom(KNameId name, const KNetAddress& sender) const;
    int ClientIndex(const KNetAddress& sender) const;
    void Dispatch(const KLobbyMessage& message, const KNetAddress& sender);
    void OnListEntry(const KLobbyMessage& message);
    void OnJoinNotice(const KLobbyMessage& message);
    void OnHello(const KLobbyMessage& message, const KNetAddress& sender);
    void OnLeave(const KNetAddress& sender);
    void OnProperty(const KLobbyMessage& message);
    void UpdateKeepAlive(float dt);
    void UpdateListTimer(float dt);
    void Notify(int code, int peer);

    KNetSocket Socket;
    std::vector<KServerEntry> Servers;
    KNameId ServerName;
    KNameId HostName;
    int32_t LobbyState = Idle;
    std::vector<KNameId> Clients;
    float KeepAliveTimer = KeepAliveInterval;
    bool WaitingForList = false;
    float ListTimer = -1.0f;
    int32_t ListRequestCounter = 0;
    int32_t GameId = 0;
    DataCallback OnData;
    EventCallback OnEvent;
    ServerCallback OnServer;
};
