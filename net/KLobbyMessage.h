#pragma once
// The lobby's messages: the payload of a transport message is an int32 type
// followed by its fields. Integers are little-endian int32; a string is an
// int32 length that counts its terminating zero, then that many bytes; an
// address is 16 bytes laid out as an IPv4 socket address (family 2 as a
// little-endian 16-bit value, the port and the four address bytes in network
// order, eight zero bytes); game data is an int32 length and that many bytes.
//
//   1 keep-alive     (none)                        unreliable, to everyone
//   2 register host  game id, host name            host -> server
//   3 list request   game id, request counter      client -> server
//   4 list entry     counter, serverId, hostId, host address, name   server -> client
//   5 join request   serverId                      client -> server
//   6 join notice    the joining client's address  server -> host
//   7 hello          host -> client: the client's index; client -> host: none
//   8 leave          (none)
//   9 game data      byte string                   peer -> peer
//  10 property       entry name, key, value, flag byte   host -> server -> client
//
// Every length is checked against the bytes that arrived; a message that
// ends before its fields do is refused whole.
#include "platform/KPlatformUdp.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum KLobbyType : int32_t {
    KLobbyKeepAlive = 1,
    KLobbyRegisterHost = 2,
    KLobbyListRequest = 3,
    KLobbyListEntry = 4,
    KLobbyJoinRequest = 5,
    KLobbyJoinNotice = 6,
    KLobbyHello = 7,
    KLobbyLeave = 8,
    KLobbyGameData = 9,
    KLobbyProperty = 10,
};

constexpr size_t KLobbyAddressSize = 16;
// The longest host name sent. Its list entry needs 37 bytes besides, and a
// property message about it 22, which leaves 42 characters for a property's
// key and value together inside the 126 bytes of a transport message.
constexpr size_t KLobbyMaxServerName = 64;

struct KLobbyMessage {
    int32_t Type = 0;
    int32_t GameId = 0;
    int32_t Counter = 0;
    int32_t ServerId = 0;
    int32_t HostId = 0;
    int32_t Index = -1; // a hello's client index; -1 when the hello carries none
    KNetAddress Address;
    std::string Name; // host name, or a property's entry name
    std::string Key;
    std::string Value;
    uint8_t Flag = 0;
    std::vector<uint8_t> Data;
};

// False when the payload is shorter than 4 bytes or ends inside a field of
// its type. Unknown types are read as the type alone.
bool KReadLobbyMessage(const uint8_t* payload, size_t size, KLobbyMessage& message);
// The payload for message's type and fields (a hello with Index -1 has none).
std::vector<uint8_t> KWriteLobbyMessage(const KLobbyMessage& message);
