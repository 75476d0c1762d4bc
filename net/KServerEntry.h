#pragma once
// KServerEntry: one hosted game as the matchmaking server listed it. Values
// are copied out of the message, so an entry stays valid whatever happens to
// the list it came from; the details screen keeps its own copy.
#include "platform/KPlatformUdp.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

struct KServerEntry {
    std::string Name;
    int32_t HostId = 0;
    int32_t ServerId = 0; // the matchmaking server's id for the game
    KNetAddress Address;  // the host's
    // key -> (value, flag byte), as the host published them
    std::map<std::string, std::pair<std::string, uint8_t>> Properties;
};
