#pragma once
// The writing half of KByteReader: little-endian fields appended one at a time
// to a growing buffer, so a file the engine writes has the same bytes on every
// compiler and CPU.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class KByteWriter {
public:
    explicit KByteWriter(std::vector<uint8_t>& bytes) : Bytes(bytes) {}

    void U8(uint8_t value) { Bytes.push_back(value); }
    void U16(uint16_t value)
    {
        Bytes.push_back(static_cast<uint8_t>(value));
        Bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            Bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        U32(bits);
    }
    void Append(const void* data, size_t size)
    {
        if (size == 0)
            return;
        size_t end = Bytes.size();
        Bytes.resize(end + size);
        std::memcpy(Bytes.data() + end, data, size);
    }

private:
    std::vector<uint8_t>& Bytes;
};

