/*
 * Pins down the byte form of lobby messages. One test sends messages through the writer and back
 * through the reader; the others compare with bytes laid out by hand, so a mistake that writer and
 * reader share still shows. Truncated messages and false string lengths must make the reader
 * return false.
 */
#include "net/KLobbyMessage.h"

#include <gtest/gtest.h>

namespace {

TEST(KLobbyMessage, EveryTypeReadsBackWhatWasWritten)
{
    KLobbyMessage entry;
    entry.Type = KLobbyListEntry;
    entry.Counter = 3;
    entry.ServerId = -2;
    entry.HostId = 77;
    entry.Address.Ip[0] = 10;
    entry.Address.Ip[3] = 4;
    entry.Address.Port = 12222;
    entry.Name = "Evening game";
    KLobbyMessage property;
    property.Type = KLobbyProperty;
    property.Name = "Evening game";
    property.Key = "EngineVersion";
    property.Value = "1.05.0000";
    property.Flag = 9;
    KLobbyMessage data;
    data.Type = KLobbyGameData;
    data.Data = {0, 1, 2};
    KLobbyMessage hello;
    hello.Type = KLobbyHello;
    hello.Index = 2;
    for (const KLobbyMessage& message : {entry, property, data, hello}) {
        const std::vector<uint8_t> bytes = KWriteLobbyMessage(message);
        // A fresh message for each round: fields that a type does not carry keep their defaults on
        // both sides, so one list of checks serves all four.
        KLobbyMessage read;
        ASSERT_TRUE(KReadLobbyMessage(bytes.data(), bytes.size(), read)) << message.Type;
        EXPECT_EQ(message.Type, read.Type);
        EXPECT_EQ(message.Counter, read.Counter);
        EXPECT_EQ(message.ServerId, read.ServerId);
        EXPECT_EQ(message.HostId, read.HostId);
        EXPECT_EQ(message.Index, read.Index);
        EXPECT_EQ(message.Address, read.Address);
        EXPECT_EQ(message.Name, read.Name);
        EXPECT_EQ(message.Key, read.Key);
        EXPECT_EQ(message.Value, read.Value);
        EXPECT_EQ(message.Flag, read.Flag);
        EXPECT_EQ(message.Data, read.Data);
        // Any shorter copy ends inside a field (a hello's index is optional).
        if (message.Type != KLobbyHello) {
            for (size_t cut = 0; cut < bytes.size(); ++cut)
                EXPECT_FALSE(KReadLobbyMessage(bytes.data(), cut, read)) << message.Type << " cut to " << cut;
        }
    }
}

TEST(KLobbyMessage, AnAddressIsAnIpv4SocketAddressFieldByField)
{
    KLobbyMessage notice;
    notice.Type = KLobbyJoinNotice;
    notice.Address.Ip[0] = 127;
    notice.Address.Ip[3] = 1;
    notice.Address.Port = 0x2FBE;
    // The type, 6, takes four bytes, low byte first. Then come the family, 2, the port with its
    // high byte first, the four address bytes and eight zeros: 20 bytes.
    const std::vector<uint8_t> expected = {6, 0, 0, 0, 2, 0, 0x2F, 0xBE, 127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(expected, KWriteLobbyMessage(notice));
}

TEST(KLobbyMessage, AStringEndsAtItsFirstZeroAndNeverPastTheMessage)
{
    const std::vector<uint8_t> early = {2, 0, 0, 0, 7, 0, 0, 0, 5, 0, 0, 0, 'a', 'b', 0, 'c', 'd'};
    KLobbyMessage read;
    ASSERT_TRUE(KReadLobbyMessage(early.data(), early.size(), read));
    EXPECT_EQ("ab", read.Name);
    // Five bytes follow the length, so 6 reaches one too far; 0 has no room even for the closing
    // zero.
    for (int32_t length : {0, -1, 6, 0x7FFFFFFF}) {
        std::vector<uint8_t> bytes = {2, 0, 0, 0, 7, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(uint32_t(length) >> (8 * i)));
        bytes.insert(bytes.end(), {'a', 'b', 'c', 'd', 0});
        EXPECT_FALSE(KReadLobbyMessage(bytes.data(), bytes.size(), read)) << length;
    }
}

} // namespace
