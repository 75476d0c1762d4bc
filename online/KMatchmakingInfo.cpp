/*
 * Turns the web service's INI document into the host, port and game id of the matchmaking server.
 * Request stores the settings and starts the query; on the request thread, OnMatchmakingInfo has
 * ParseIni feed each key to ReadEntry, which gathers fields until the set is complete and
 * DecideServer fills the result. Server then passes to the main loop through ServerReady, which
 * TakeServer polls.
 */
#include "online/KMatchmakingInfo.h"

#include "base/KText.h"
#include "config/KIniParser.h"

namespace {

struct KDocumentReader {
    const std::string& ProjectId;
    const std::string& ServerAddressSetting;
    const std::string& ServerPortSetting;
    KMatchmakingFields& Fields;
    KMatchmakingServer& Server;
    bool Completed = false;
};

// The settings win only as a pair: an address without a port leaves both to the document. The game
// id is the document's either way.
void DecideServer(KDocumentReader& reader)
{
    const KMatchmakingFields& fields = reader.Fields;
    const bool settingsGiven = !reader.ServerAddressSetting.empty() && !reader.ServerPortSetting.empty();
    reader.Server.Host = settingsGiven ? reader.ServerAddressSetting : fields.IpAddress;
    reader.Server.Port = settingsGiven ? reader.ServerPortSetting : fields.Port;
    reader.Server.GameId = KParseLeadingInt(fields.GameId);
    reader.Completed = true;
}

// Returns the key's bit for Received, 0 for an unknown key. Online counts by its presence alone;
// its value is not read.
uint32_t ApplyKey(KMatchmakingFields& fields, const char* key, const char* value)
{
    if (KEqualsNoCase(key, "IPAddress")) {
        fields.IpAddress = value;
        return 1;
    }
    if (KEqualsNoCase(key, "Port")) {
        fields.Port = value;
        return 2;
    }
    if (KEqualsNoCase(key, "GameID")) {
        fields.GameId = value;
        return 4;
    }
    return KEqualsNoCase(key, "Online") ? 8 : 0;
}

void ReadEntry(const char* section, const char* key, const char* value, void* context)
{
    auto& reader = *static_cast<KDocumentReader*>(context);
    if (!section || !KEqualsNoCase(section, reader.ProjectId))
        return;
    // After IPAddress, Port and GameID, Received is 7; Online makes it 15 and triggers the
    // decision. Fields already at 15 do not trigger it again.
    const bool wasComplete = reader.Fields.Received == KMatchmakingAllReceived;
    reader.Fields.Received |= ApplyKey(reader.Fields, key, value);
    // Decided once, at the key that completes the set; later keys change only the fields.
    if (!wasComplete && reader.Fields.Received == KMatchmakingAllReceived)
        DecideServer(reader);
}

} // namespace

bool ReadMatchmakingInfo(const char* text, size_t length, const std::string& projectId,
                         const std::string& serverAddressSetting, const std::string& serverPortSetting,
                         KMatchmakingFields& fields, KMatchmakingServer& server)
{
    KDocumentReader reader{projectId, serverAddressSetting, serverPortSetting, fields, server};
    ParseIni(text, length, ReadEntry, &reader);
    return reader.Completed;
}

bool KMatchmakingInfo::Request(const KWebService& service, const std::string& serverAddressSetting,
                               const std::string& serverPortSetting)
{
    ProjectId = service.ProjectId;
    ServerAddressSetting = serverAddressSetting;
    ServerPortSetting = serverPortSetting;
    // Leftover bits would let the new document complete early with old values or, at 15, not at
    // all.
    Fields = KMatchmakingFields{};
    KHttpRequest request = MakeMatchmakingInfoRequest(service);
    request.OnComplete = [this](const KHttpResponse& response) {
        OnMatchmakingInfo(response.Body.data(), response.Body.size());
    };
    return StartHttpRequest(request);
}

void KMatchmakingInfo::OnMatchmakingInfo(const char* body, size_t length)
{
    KMatchmakingServer decided;
    if (!ReadMatchmakingInfo(body, length, ProjectId, ServerAddressSetting, ServerPortSetting, Fields, decided))
        return;
    Server = decided;
    ServerReady.store(true, std::memory_order_release);
}

bool KMatchmakingInfo::TakeServer(KMatchmakingServer& out)
{
    // The exchange clears the flag, so a decision is taken once; its acquire pairs with the
    // release store, making Server's strings visible before the copy.
    if (!ServerReady.exchange(false, std::memory_order_acquire))
        return false;
    out = Server;
    return true;
}
