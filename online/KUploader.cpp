/*
 * Turns an upload job into one byte packet, hands it to an HTTP request, and can take such a
 * packet apart again. BuildUploadPacket and ReadUploadPacket must agree on the order of the bytes,
 * as must Scramble and Restore on the steps they do and undo, so a change to one needs its match
 * in the other. The key travels inside the packet.
 */
#include "online/KUploader.h"

#include "base/KByteReader.h"
#include "base/KText.h"
#include "platform/KPlatformRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr size_t KeySize = 16;
constexpr size_t MaxFieldLength = 255;

struct KScrambleKey {
    uint8_t Seed = 0;
    uint8_t Key[KeySize] = {};
};

// Key bytes never take these values (controls, space, DEL and the bytes
// CP1252 leaves undefined); a draw that hits one is drawn again.
bool IsUsableKeyByte(int value)
{
    return value >= 33 && value <= 255 && value != 127 && value != 129 && value != 141 && value != 143 &&
           value != 144 && value != 157;
}

uint8_t DrawKeyByte()
{
    for (;;) {
        const int r = KPlatform::Rand();
        // The generator's 32768 values fall evenly into 256 bins of 128: r = 4223 gives 32, which
        // is drawn again, and r = 4224 gives 33, which is kept.
        const int value = int(std::floor((r + 0.5) / 32768.0 * 256.0));
        if (IsUsableKeyByte(value))
            return uint8_t(value);
    }
}

// Key first, seed last: the order decides which numbers of the shared
// generator each byte takes.
KScrambleKey DrawScrambleKey()
{
    KScrambleKey key;
    for (uint8_t& byte : key.Key)
        byte = DrawKeyByte();
    key.Seed = DrawKeyByte();
    return key;
}

std::string Scramble(const std::string& payload, const KScrambleKey& key)
{
    std::string scrambled(payload.size(), '\0');
    uint8_t a = key.Seed;
    for (size_t i = 0; i < payload.size(); ++i) {
        // Each scrambled byte feeds the next one. With seed 40, first key byte 50 and 'A' (65), 40
        // ^ 65 is 105, and adding 50 gives 155; sums wrap at 256.
        a = uint8_t(key.Key[i % KeySize] + (a ^ uint8_t(payload[i])));
        scrambled[i] = char(a);
    }
    return scrambled;
}

std::string Restore(const uint8_t* scrambled, size_t size, const KScrambleKey& key)
{
    std::string payload(size, '\0');
    uint8_t previous = key.Seed;
    for (size_t i = 0; i < size; ++i) {
        // Undoes the two steps in reverse order: 155 - 50 is 105, and 105 ^ 40 is 65 again. The
        // chain runs over scrambled bytes, so previous takes the input byte, not the restored one.
        payload[i] = char(uint8_t(scrambled[i] - key.Key[i % KeySize]) ^ previous);
        previous = scrambled[i];
    }
    return payload;
}

bool ReadField(KByteReader& reader, uint8_t length, std::string& field)
{
    const uint8_t* bytes = reader.Take(length);
    if (!bytes)
        return false;
    field.assign(reinterpret_cast<const char*>(bytes), length);
    return true;
}

} // namespace

bool BuildUploadPacket(const std::string& description, const KPlatform::KLocalTime& when, const KUploadJob& job,
                       std::string& packet)
{
    const std::string timestamp = KFormatUploadTime(when);
    const std::string* fields[] = {&description, &timestamp, &job.Category, &job.Extension};
    packet.clear();
    for (const std::string* field : fields) {
        // On failure packet keeps the lengths appended so far, so its content means nothing after
        // false.
        if (field->size() > MaxFieldLength)
            return false;
        packet += char(uint8_t(field->size()));
    }
    packet += char(job.Scrambled ? 1 : 0);
    for (const std::string* field : fields)
        packet += *field;
    if (!job.Scrambled) {
        packet += job.Data;
        return true;
    }
    // Drawn only for a scrambled job: a plain upload takes no numbers from the shared generator.
    const KScrambleKey key = DrawScrambleKey();
    packet += char(key.Seed);
    packet.append(reinterpret_cast<const char*>(key.Key), KeySize);
    packet += Scramble(job.Data, key);
    return true;
}

bool UploadData(const KWebService& service, const std::string& description, const KUploadJob& job)
{
    std::string packet;
    if (!BuildUploadPacket(description, KPlatform::LocalTimeNow(), job, packet))
        return false;
    KHttpRequest request = MakeUploadRequest(service, std::move(packet));
    request.OnComplete = job.OnComplete;
    request.OnTimeout = job.OnTimeout;
    return StartHttpRequest(request);
}

bool ReadUploadPacket(const char* data, size_t size, KUploadPacket& packet)
{
    packet = KUploadPacket{};
    if (!data)
        return false;
    KByteReader reader(reinterpret_cast<const uint8_t*>(data), size);
    // A braced list is evaluated left to right, so the four reads follow the packet's order;
    // function arguments would not guarantee that.
    const uint8_t lengths[4] = {reader.U8(), reader.U8(), reader.U8(), reader.U8()};
    const uint8_t flag = reader.U8();
    if (!reader.Ok() || flag > 1)
        return false;
    packet.Scrambled = flag == 1;
    std::string* fields[] = {&packet.Description, &packet.Timestamp, &packet.Category, &packet.Extension};
    for (int i = 0; i < 4; ++i)
        if (!ReadField(reader, lengths[i], *fields[i]))
            return false;
    if (!packet.Scrambled) {
        // The payload has no length of its own: it is whatever follows the fields, and may be
        // empty.
        packet.Payload.assign(data + reader.Position(), reader.Remaining());
        return true;
    }
    KScrambleKey key;
    key.Seed = reader.U8();
    const uint8_t* keyBytes = reader.Take(KeySize);
    if (!keyBytes)
        return false;
    std::copy(keyBytes, keyBytes + KeySize, key.Key);
    packet.Payload = Restore(reinterpret_cast<const uint8_t*>(data) + reader.Position(), reader.Remaining(), key);
    return true;
}

std::string KFormatUploadTime(const KPlatform::KLocalTime& when)
{
    return KFormatString("%04d-%02d-%02d %02d-%02d-%02d", when.Year, when.Month, when.Day, when.Hour, when.Minute,
                         when.Second);
}
