#pragma once
// The matchmaking server that ships with the engine: it keeps the games
// hosted for each game id, answers list requests, tells a host who asked to
// join it and passes the host's properties on to the clients that list it.
// It speaks the lobby's messages over the engine's own transport, so it
// keeps the same rules: every length bounded by what arrived, and a message
// taken only from a sender allowed to send it (properties, keep-alives and
// leaves from a registered host; registrations, list and join requests from
// anyone).
//
// A host that sends nothing for 45 s (three keep-alives) is forgotten, and
// at most MaxHosts are kept, each with at most MaxProperties properties.
// Server ids count up from 1 and are never reused while the server runs.
#include "net/KLobbyMessage.h"
#include "net/KNetSocket.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MatchmakingServer {
public:
    static constexpr size_t MaxHosts = 256;
    static constexpr size_t MaxProperties = 16;
    static constexpr float HostTimeout = 45.0f;

    struct Host {
        KNameId Peer;
        KNetAddress Address;
        int32_t GameId = 0;
        int32_t ServerId = 0;
        std::string Name;
        std::vector<std::pair<std::string, std::pair<std::string, uint8_t>>> Properties;
        float Silence = 0.0f;
    };

    explicit MatchmakingServer(std::unique_ptr<KUdpSocket> udp);
    // Port 0 lets the system choose.
    bool Open(int32_t port) { return Socket.Bind(port); }
    int32_t GetPort() const { return Socket.GetLocalPort(); }
    void Update(float dt);
    const std::vector<Host>& GetHosts() const { return Hosts; }

private:
    bool MayAccept(const KNetAddress& sender, const uint8_t* payload, size_t size) const;
    Host* FindHost(const KNetAddress& address);
    void Dispatch(const KLobbyMessage& message, const KNetAddress& sender);
    void OnRegister(const KLobbyMessage& message, const KNetAddress& sender);
    void OnListRequest(const KLobbyMessage& message, const KNetAddress& sender);
    void OnJoinRequest(const KLobbyMessage& message, const KNetAddress& sender);
    void OnProperty(const KLobbyMessage& message, Host& host);
    void RemoveHost(const KNetAddress& address);
    void ExpireHosts(float dt);
    void Send(KNameId to, const KLobbyMessage& message);

    KNetSocket Socket;
    std::vector<Host> Hosts;
    int32_t NextServerId = 1;
};
