#pragma once
// The matchmaking information: at start-up the engine may ask the web service
// where its game's matchmaking server runs and which game id to use there.
//
// The answer is an INI document; only the section named after the project id
// counts, and its keys IPAddress, Port, GameID and Online are applied as they
// are read. The moment the fourth of them arrives, the server is decided: the
// ServerAddress and ServerPort settings when both are set, else the document's.
//
// The document is read on the request thread. The result is stored first and
// then announced by an atomic flag, which the main loop polls with TakeServer
// and takes over once; resolving the server and asking for its list is the
// lobby's work, on the main thread.
#include "online/KWebService.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

struct KMatchmakingServer {
    std::string Host;
    std::string Port;
    int32_t GameId = 0;
};

// The document's fields as they arrive; Received holds 1 IPAddress, 2 Port,
// 4 GameID and 8 Online.
struct KMatchmakingFields {
    std::string IpAddress;
    std::string Port;
    std::string GameId;
    uint32_t Received = 0;
};
constexpr uint32_t KMatchmakingAllReceived = 1 | 2 | 4 | 8;

// Applies the document to fields (kept from earlier calls); true when this
// document completed the four keys, with server then decided. Pure and bounded:
// the text comes from the network.
bool ReadMatchmakingInfo(const char* text, size_t length, const std::string& projectId,
                         const std::string& serverAddressSetting, const std::string& serverPortSetting,
                         KMatchmakingFields& fields, KMatchmakingServer& server);

class KMatchmakingInfo {
public:
    // Clears the fields and starts the query; false when nothing started. One
    // query at a time, and the object outlives it (the application waits for
    // every request before it goes).
    bool Request(const KWebService& service, const std::string& serverAddressSetting,
                 const std::string& serverPortSetting);
    // The request thread's handler of the document.
    void OnMatchmakingInfo(const char* body, size_t length);
    // On the main loop: true once, when a server was decided, with it in out.
    bool TakeServer(KMatchmakingServer& out);

private:
    std::string ProjectId;
    std::string ServerAddressSetting;
    std::string ServerPortSetting;
    KMatchmakingFields Fields;
    KMatchmakingServer Server;
    std::atomic<bool> ServerReady{false};
};
