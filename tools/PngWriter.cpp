/*
 * Encodes an image as a PNG without compressing it. WritePng emits the signature and three chunks;
 * the pixel data passes through FilteredRows, which adds the filter bytes, then StoredZlibStream,
 * which wraps the result in stored blocks, and PutChunk frames it with a length and a CRC.
 */
#include "tools/PngWriter.h"

#include <algorithm>
#include <array>

namespace {

// A stored block's length field is 16 bits.
constexpr size_t StoredBlockMax = 65535;

// Most significant byte first, the order PNG uses for its numbers and zlib for its Adler-32.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    PutU32(out, uint32_t(data.size()));
    // The CRC covers the type and the data but not the length, so the start of the type is
    // remembered. An index survives the reallocation the inserts may cause, where a pointer would
    // not.
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32(out, PngCrc32(&out[typeAt], 4 + data.size()));
}

// Each row preceded by its filter type byte.
std::vector<uint8_t> FilteredRows(const ContentImage& image)
{
    const size_t rowBytes = size_t(image.Width) * 4;
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * size_t(image.Height));
    for (int y = 0; y < image.Height; ++y) {
        raw.push_back(0);
        const uint8_t* row = image.At(0, y);
        raw.insert(raw.end(), row, row + rowBytes);
    }
    return raw;
}

std::vector<uint8_t> StoredZlibStream(const std::vector<uint8_t>& raw)
{
    // CMF 0x78: deflate with a 32 KB window; FLG 0x01 makes CMF * 256 + FLG a
    // multiple of 31, with no preset dictionary and the "fastest" level.
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t at = 0;
    // Runs at least once, so empty input still yields the final block a deflate stream must have.
    // A 256x256 image gives 1025 * 256 = 262400 bytes: four full blocks and a last one of 260.
    do {
        const size_t length = std::min(StoredBlockMax, raw.size() - at);
        const bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0); // BFINAL, BTYPE 00; the rest of the byte is padding
        out.push_back(uint8_t(length));
        out.push_back(uint8_t(length >> 8));
        // The length is repeated as its one's complement, low byte first like the length itself:
        // 260 is stored as 04 01 FB FE.
        out.push_back(uint8_t(~length));
        out.push_back(uint8_t(~length >> 8));
        out.insert(out.end(), raw.begin() + ptrdiff_t(at), raw.begin() + ptrdiff_t(at + length));
        at += length;
    } while (at < raw.size());
    PutU32(out, Adler32(raw.data(), raw.size()));
    return out;
}

} // namespace

uint32_t PngCrc32(const uint8_t* bytes, size_t size)
{
    // Built once, on the first call: entry n is the CRC remainder of the byte n, so the loop below
    // can take a whole byte per step instead of a bit.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t Adler32(const uint8_t* bytes, size_t size)
{
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < size; ++i) {
        // Reducing at each step keeps both sums below 65521, so they cannot overflow and each fits
        // its 16-bit half of the result. Empty input gives 1.
        a = (a + bytes[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> WritePng(const ContentImage& image)
{
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutU32(header, uint32_t(image.Width));
    PutU32(header, uint32_t(image.Height));
    // Bit depth 8, colour type 6 (RGBA), deflate, filter method 0, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", StoredZlibStream(FilteredRows(image)));
    PutChunk(out, "IEND", {});
    return out;
}
