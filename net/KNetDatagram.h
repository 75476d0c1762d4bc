#pragma once
// The transport's datagram: a 16-bit little-endian header, then the payload.
//
//   bits 0-6   message id, 0..127
//   bits 7-13  payload length, 0..127
//   bit 14     reliable: the receiver acknowledges it
//   bit 15     acknowledgement; its payload is the acknowledged id as an int32
//
// Datagrams are read into 128 bytes, so the longest payload that arrives
// whole is 126 bytes: longer ones are refused when sent, and a datagram that
// was longer than that when it arrived is dropped, never read in part.
#include <cstddef>
#include <cstdint>

constexpr size_t KNetMaxDatagram = 128;
constexpr size_t KNetHeaderSize = 2;
constexpr size_t KNetMaxPayload = KNetMaxDatagram - KNetHeaderSize;
constexpr size_t KNetAckLength = 4;

namespace KNetHeader {
constexpr uint16_t ReliableBit = 1u << 14;
constexpr uint16_t AckBit = 1u << 15;

inline uint16_t Make(int id, size_t length, bool reliable, bool ack)
{
    return uint16_t((unsigned(id) & 0x7Fu) | ((unsigned(length) & 0x7Fu) << 7) | (reliable ? ReliableBit : 0u) |
                    (ack ? AckBit : 0u));
}
inline int Id(uint16_t header) { return header & 0x7F; }
inline size_t Length(uint16_t header) { return (header >> 7) & 0x7F; }
// An acknowledgement has bit 15 set and bit 14 clear; a reliable message the reverse.
inline bool IsAck(uint16_t header) { return (header & (AckBit | ReliableBit)) == AckBit; }
inline bool IsReliable(uint16_t header) { return (header & (AckBit | ReliableBit)) == ReliableBit; }
} // namespace KNetHeader

struct KNetDatagram {
    uint16_t Header = 0;
    const uint8_t* Payload = nullptr;
    size_t Length = 0; // the header's length field, within the bytes received
    int32_t AckedId = -1; // acknowledgements only
};

// Takes apart a received datagram. received is the datagram's whole length as
// the socket reported it; data holds min(received, KNetMaxDatagram) bytes.
// False for an empty, cut or overlong datagram, for a length field beyond the
// bytes received, and for an acknowledgement without its id.
bool KReadDatagram(const uint8_t* data, size_t received, KNetDatagram& datagram);
