/*
 * Read takes the file through three stages: ReadChunks splits it and checks each CRC, Inflate
 * unwraps the joined IDAT data, and the rows are copied into the image without their filter bytes.
 * The first broken rule sets error and returns false. ReadChunks and Inflate append to their
 * output, so they need empty vectors.
 */
#pragma once
// Reads back the PNG files the content tool writes - 8-bit RGBA, filter type
// 0, stored deflate blocks - checking every structural rule on the way, so a
// test never needs a PNG or zlib library. Any other file is refused with the
// rule it breaks.
#include "tools/ContentImage.h"
#include "tools/PngWriter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace PngTest {

// Big-endian, as PNG stores its numbers: 00 00 01 00 is 256. The casts come before the shifts,
// since a byte of 0x80 or more shifted by 24 would overflow an int.
inline uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

struct Chunk {
    std::string Type;
    std::vector<uint8_t> Data;
};

// The chunks in order; false when the signature, a length or a CRC is wrong.
inline bool ReadChunks(const std::vector<uint8_t>& png, std::vector<Chunk>& chunks, std::string& error)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || memcmp(png.data(), signature, 8) != 0)
        return error = "bad signature", false;
    size_t at = 8;
    while (at < png.size()) {
        // Length, type and CRC take 4 bytes each, so 12 is the smallest chunk.
        if (png.size() - at < 12)
            return error = "truncated chunk", false;
        const uint32_t length = U32(&png[at]);
        // Subtracting from what remains, instead of adding length to at, keeps a huge length from
        // wrapping around.
        if (png.size() - at - 12 < length)
            return error = "chunk longer than the file", false;
        // The CRC covers the type and the data but not the length field.
        if (PngCrc32(&png[at + 4], 4 + length) != U32(&png[at + 8 + length]))
            return error = "bad CRC", false;
        chunks.push_back({std::string(reinterpret_cast<const char*>(&png[at + 4]), 4),
                          std::vector<uint8_t>(png.begin() + ptrdiff_t(at + 8), png.begin() + ptrdiff_t(at + 8 + length))});
        at += 12 + length;
    }
    return true;
}

// The bytes of a zlib stream made only of stored blocks.
inline bool Inflate(const std::vector<uint8_t>& z, std::vector<uint8_t>& raw, std::string& error)
{
    // Low bits of 8 mean deflate, the two bytes must divide by 31 (0x78 0x01 is 30721, 31 times
    // 991), and bit 0x20 would announce a preset dictionary.
    if (z.size() < 6 || (z[0] & 0x0F) != 8 || (z[0] * 256 + z[1]) % 31 != 0 || (z[1] & 0x20))
        return error = "bad zlib header", false;
    size_t at = 2;
    for (bool last = false; !last;) {
        if (z.size() - at < 5)
            return error = "truncated block", false;
        // Stored blocks end on a byte boundary, so each header starts a fresh byte; above the
        // last-block bit, type and padding must be zero.
        if ((z[at] >> 1) != 0)
            return error = "not a stored block", false;
        last = z[at] & 1;
        // Little-endian, unlike U32: 05 00 FA FF is length 5 with its complement 0xFFFA.
        const uint32_t length = z[at + 1] | z[at + 2] << 8, inverse = z[at + 3] | z[at + 4] << 8;
        if ((length ^ 0xFFFF) != inverse)
            return error = "LEN and NLEN disagree", false;
        at += 5;
        if (z.size() - at < length)
            return error = "block longer than the stream", false;
        raw.insert(raw.end(), z.begin() + ptrdiff_t(at), z.begin() + ptrdiff_t(at + length));
        at += length;
    }
    if (z.size() - at != 4 || U32(&z[at]) != Adler32(raw.data(), raw.size()))
        return error = "bad Adler-32 or bytes after the last block", false;
    return true;
}

inline bool Read(const std::vector<uint8_t>& png, ContentImage& image, std::string& error)
{
    std::vector<Chunk> chunks;
    if (!ReadChunks(png, chunks, error))
        return false;
    if (chunks.size() < 3 || chunks.front().Type != "IHDR" || chunks.back().Type != "IEND" ||
        !chunks.back().Data.empty())
        return error = "IHDR first and an empty IEND last", false;
    const std::vector<uint8_t>& header = chunks.front().Data;
    const uint8_t rgba8[5] = {8, 6, 0, 0, 0};
    // The first 8 header bytes are width and height; these five are depth, colour type,
    // compression, filter and interlace.
    if (header.size() != 13 || memcmp(&header[8], rgba8, 5) != 0)
        return error = "not 8-bit RGBA without interlace", false;
    std::vector<uint8_t> z;
    for (size_t i = 1; i + 1 < chunks.size(); ++i) {
        if (chunks[i].Type != "IDAT")
            return error = "unexpected chunk " + chunks[i].Type, false;
        // Chunk borders mean nothing to the zlib stream, so the pieces are joined before
        // inflating.
        z.insert(z.end(), chunks[i].Data.begin(), chunks[i].Data.end());
    }
    std::vector<uint8_t> raw;
    if (!Inflate(z, raw, error))
        return false;
    image = ContentImage(int(U32(&header[0])), int(U32(&header[4])));
    const size_t rowBytes = size_t(image.Width) * 4;
    // Each row has one filter byte in front: 3 by 2 pixels need 13 * 2 = 26 bytes. The row
    // pointers below rely on this check.
    if (raw.size() != (rowBytes + 1) * size_t(image.Height))
        return error = "pixel data of the wrong size", false;
    for (int y = 0; y < image.Height; ++y) {
        const uint8_t* row = &raw[size_t(y) * (rowBytes + 1)];
        if (row[0] != 0)
            return error = "a row filter other than none", false;
        memcpy(image.At(0, y), row + 1, rowBytes);
    }
    return true;
}

} // namespace PngTest
