// The matchmaking document over arbitrary text: a decided server always has
// all four keys behind it, and takes the settings exactly when both are set.
#include "fuzz/KFuzzTarget.h"

#include "online/KMatchmakingInfo.h"

#include <string>

namespace {

void CheckDocument(const char* text, size_t size, const std::string& address, const std::string& port)
{
    KMatchmakingFields fields;
    KMatchmakingServer server;
    if (!ReadMatchmakingInfo(text, size, "flume", address, port, fields, server))
        return;
    if (fields.Received != KMatchmakingAllReceived)
        __builtin_trap();
    const bool settings = !address.empty() && !port.empty();
    if (settings && (server.Host != address || server.Port != port))
        __builtin_trap();
}

} // namespace

KILN_FUZZ_TARGET(MatchmakingInfo)
{
    const char* text = reinterpret_cast<const char*>(data);
    CheckDocument(text, size, "", "");
    CheckDocument(text, size, "192.168.0.2", "");
    CheckDocument(text, size, "192.168.0.2", "27900");
    return 0;
}
