/*
 * Converts lobby messages to payload bytes and back. Both directions switch on the type and must
 * handle the same fields in the same order, since nothing in the payload marks where a field
 * begins; a new type needs a case in each. Field reads are not checked one by one: a failed read
 * leaves the reader failed, and KReadLobbyMessage asks it once at the end.
 */
#include "net/KLobbyMessage.h"

#include "base/KByteReader.h"
#include "base/KByteWriter.h"

#include <cstring>

namespace {

constexpr uint16_t kFamilyIpv4 = 2;

std::string ReadString(KByteReader& reader)
{
    const int32_t length = reader.I32();
    // The length counts the closing zero, so an empty string arrives as 1 and a length of 0 is
    // malformed. Negative values are caught before the cast, which would turn them into huge
    // sizes.
    if (!reader.Ok() || length < 1 || size_t(length) > reader.Remaining()) {
        reader.Take(reader.Remaining() + 1); // fails the reader
        return std::string();
    }
    const uint8_t* bytes = reader.Take(size_t(length));
    // The text ends at its first zero, wherever the length says it ends.
    const void* zero = memchr(bytes, 0, size_t(length));
    // Length 6 with the bytes a, b, 0, c, d, 0 gives "ab"; with no zero among them, the whole
    // length is text.
    const size_t text = zero ? size_t(static_cast<const uint8_t*>(zero) - bytes) : size_t(length);
    return std::string(reinterpret_cast<const char*>(bytes), text);
}

KNetAddress ReadAddress(KByteReader& reader)
{
    KNetAddress address;
    reader.U16(); // the family: only IPv4 is ever sent
    const uint8_t* port = reader.Take(2);
    const uint8_t* ip = reader.Take(4);
    reader.Skip(8);
    if (port && ip) {
        // The high byte comes first: 1F 90 is 31 * 256 + 144 = 8080.
        address.Port = uint16_t((port[0] << 8) | port[1]);
        std::memcpy(address.Ip, ip, 4);
    }
    return address;
}

void WriteString(KByteWriter& writer, const std::string& text)
{
    // "abc" is written as length 4, three letters and a zero, 8 bytes in all. A zero inside the
    // text would end it early for ReadString.
    writer.I32(int32_t(text.size() + 1));
    writer.Append(text.data(), text.size());
    writer.U8(0);
}

void WriteAddress(KByteWriter& writer, const KNetAddress& address)
{
    writer.U16(kFamilyIpv4);
    // Shifting out the bytes gives network order on any machine.
    writer.U8(uint8_t(address.Port >> 8));
    writer.U8(uint8_t(address.Port));
    writer.Append(address.Ip, 4);
    for (int i = 0; i < 8; ++i)
        writer.U8(0);
}

void ReadFields(KByteReader& reader, KLobbyMessage& message)
{
    switch (message.Type) {
    case KLobbyRegisterHost:
        message.GameId = reader.I32();
        message.Name = ReadString(reader);
        break;
    case KLobbyListRequest:
        message.GameId = reader.I32();
        message.Counter = reader.I32();
        break;
    case KLobbyListEntry:
        message.Counter = reader.I32();
        message.ServerId = reader.I32();
        message.HostId = reader.I32();
        message.Address = ReadAddress(reader);
        message.Name = ReadString(reader);
        break;
    case KLobbyJoinRequest: message.ServerId = reader.I32(); break;
    case KLobbyJoinNotice: message.Address = ReadAddress(reader); break;
    case KLobbyHello:
        // The index is optional. With fewer than 4 bytes left it stays -1, which is how a client's
        // hello reads.
        if (reader.Remaining() >= 4)
            message.Index = reader.I32();
        break;
    case KLobbyGameData: {
        const int32_t length = reader.I32();
        // A negative length fails the reader on purpose by asking for one byte more than remains.
        // Length 0 is valid and leaves Data empty.
        const uint8_t* bytes = length >= 0 ? reader.Take(size_t(length)) : reader.Take(reader.Remaining() + 1);
        if (bytes && length > 0)
            message.Data.assign(bytes, bytes + length);
        break;
    }
    case KLobbyProperty:
        message.Name = ReadString(reader);
        message.Key = ReadString(reader);
        message.Value = ReadString(reader);
        message.Flag = reader.U8();
        break;
    default: break;
    }
}

} // namespace

bool KReadLobbyMessage(const uint8_t* payload, size_t size, KLobbyMessage& message)
{
    // Resetting keeps fields of an earlier message from showing through. After a false return the
    // message may be partly filled and must not be used.
    message = KLobbyMessage();
    if (!payload || size < 4)
        return false;
    KByteReader reader(payload, size);
    message.Type = reader.I32();
    ReadFields(reader, message);
    // Bytes left over after the last field do not cause a refusal.
    return reader.Ok();
}

std::vector<uint8_t> KWriteLobbyMessage(const KLobbyMessage& message)
{
    std::vector<uint8_t> bytes;
    KByteWriter writer(bytes);
    writer.I32(message.Type);
    switch (message.Type) {
    case KLobbyRegisterHost:
        writer.I32(message.GameId);
        WriteString(writer, message.Name);
        break;
    case KLobbyListRequest:
        writer.I32(message.GameId);
        writer.I32(message.Counter);
        break;
    case KLobbyListEntry:
        writer.I32(message.Counter);
        writer.I32(message.ServerId);
        writer.I32(message.HostId);
        WriteAddress(writer, message.Address);
        WriteString(writer, message.Name);
        break;
    case KLobbyJoinRequest: writer.I32(message.ServerId); break;
    case KLobbyJoinNotice: WriteAddress(writer, message.Address); break;
    case KLobbyHello:
        // A client's hello is thus 4 bytes and a host's 8.
        if (message.Index >= 0)
            writer.I32(message.Index);
        break;
    case KLobbyGameData:
        writer.I32(int32_t(message.Data.size()));
        writer.Append(message.Data.data(), message.Data.size());
        break;
    case KLobbyProperty:
        WriteString(writer, message.Name);
        WriteString(writer, message.Key);
        WriteString(writer, message.Value);
        writer.U8(message.Flag);
        break;
    // An unknown type is written as its 4 type bytes alone.
    default: break;
    }
    return bytes;
}
