#pragma once
// A bounded little-endian reader over a byte buffer, for the binary formats the
// resource readers take apart (DDS, BMP, ".m3d"). Fields are assembled byte by
// byte, never read as whole structs, so the result is the same whatever the
// compiler's padding and whatever `long` means. A read past the end fails,
// leaves the reader failed, and yields zero: a caller may read a whole header
// and check Ok() once.
#include <cstddef>
#include <cstdint>

class KByteReader {
public:
    KByteReader(const uint8_t* data, size_t size) : Data(data), Size(size) {}

    bool Ok() const { return !Failed; }
    size_t Position() const { return Offset; }
    size_t Remaining() const { return Size - Offset; }

    uint8_t U8()
    {
        const uint8_t* p = Take(1);
        return p ? p[0] : 0;
    }
    uint16_t U16()
    {
        const uint8_t* p = Take(2);
        return p ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : 0;
    }
    uint32_t U32()
    {
        const uint8_t* p = Take(4);
        if (!p)
            return 0;
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }

    // The next count bytes, or null (and failed) when fewer remain.
    const uint8_t* Take(size_t count)
    {
        if (Failed || count > Size - Offset) {
            Failed = true;
            return nullptr;
        }
        const uint8_t* p = Data + Offset;
        Offset += count;
        return p;
    }
    bool Skip(size_t count)
    {
        Take(count);
        return !Failed;
    }

private:
    const uint8_t* Data;
    size_t Size;
    size_t Offset = 0;
    bool Failed = false;
};
