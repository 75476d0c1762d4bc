// The network session: hosting, the server list and the lobby's handlers.
#include "core/KApplication.h"

#include "console/KConsole.h"
#include "net/KLobby.h"

#include <string>

void KApplication::StartNetworkSession()
{
    KLobby& lobby = KLobby::Instance();
    if (!lobby.Open(KNameText(LocalPort)))
        KConsole::Print("Network: cannot bind a UDP port from %s", KNameText(LocalPort));
    // Through the registered instance, not this one: the lobby outlives no
    // session, but a test may run several sessions with different objects.
    lobby.SetCallbacks(
        [](const void* data, int size) {
            if (KApplication* application = Peek())
                application->OnNetMessage(data, size);
        },
        [](int code, int peer) {
            if (KApplication* application = Peek())
                application->OnNetEvent(code, peer);
        });
    const char* address = KNameText(ServerAddress);
    const char* port = KNameText(ServerPort);
    // With no matchmaking information these settings alone name the server;
    // the game id is the lobby's own until a matchmaking document names one
    // (OnMatchmakingServer).
    if (address && *address && port && *port)
        lobby.SetMatchmakingServer(address, port, lobby.GetGameId());
}

void KApplication::HostSession()
{
    KLobby& lobby = KLobby::Instance();
    const std::string name = KNameText(ServerName);
    lobby.RegisterHost(name, lobby.GetGameId());
    lobby.SetServerProperty(name, "ProjectVersion", GetGameVersion());
    lobby.SetServerProperty(name, "EngineVersion", GetEngineVersion());
}

void KApplication::JoinSession() { KLobby::Instance().RequestServerList(KLobby::Instance().GetGameId()); }
