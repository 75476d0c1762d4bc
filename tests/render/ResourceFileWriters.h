/*
 * Turns a few fields into the bytes of a texture or mesh file. A test changes the fields it cares
 * about and calls Bytes, which writes them in file order without checking them, so a header may
 * contradict its data on purpose.
 */
#pragma once
// Small writers for the binary resource formats, so tests build exactly the
// file a case needs (valid, or broken in one field) next to the expectation.
#include "base/KByteWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The defaults describe a 4 by 4 DXT1 image without mip levels. Payload starts empty; one such
// image needs a single block of 8 bytes.
struct KTestDds {
    uint32_t Flags = 0x1007; // caps, height, width, pixel format
    uint32_t Width = 4;
    uint32_t Height = 4;
    uint32_t MipMapCount = 0;
    uint32_t PixelFlags = 0x4;
    std::string FourCC = "DXT1";
    uint32_t RgbBitCount = 0;
    uint32_t Masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    uint32_t Caps2 = 0;
    std::vector<uint8_t> Payload;

    // The header takes 128 bytes, 4 for the magic and 124 for the rest, and the payload follows
    // directly. Height is written before width.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes;
        KByteWriter out(bytes);
        out.Append("DDS ", 4);
        out.U32(124);
        out.U32(Flags);
        out.U32(Height);
        out.U32(Width);
        out.U32(0);
        out.U32(0);
        out.U32(MipMapCount);
        for (int i = 0; i < 11; ++i)
            out.U32(0);
        out.U32(32);
        out.U32(PixelFlags);
        // Four bytes are read whatever the string holds, so FourCC needs four characters. That is
        // why the uncompressed variant uses four zeros and not an empty string.
        out.Append(FourCC.c_str(), 4);
        out.U32(RgbBitCount);
        for (uint32_t mask : Masks)
            out.U32(mask);
        out.U32(0x1000);
        out.U32(Caps2);
        out.U32(0);
        out.U32(0);
        out.U32(0);
        out.Append(Payload.data(), Payload.size());
        return bytes;
    }
};

// The alpha mask stays 0 and the pixels are left to the caller: 4 by 2 at 32 bits needs 32 bytes.
inline KTestDds KTestRgbDds(uint32_t bits, uint32_t width, uint32_t height)
{
    KTestDds dds;
    dds.PixelFlags = 0x40;
    dds.FourCC = std::string(4, '\0');
    dds.RgbBitCount = bits;
    dds.Masks[0] = 0x00FF0000u;
    dds.Masks[1] = 0x0000FF00u;
    dds.Masks[2] = 0x000000FFu;
    dds.Width = width;
    dds.Height = height;
    return dds;
}

struct KTestMeshStream {
    int32_t UsageHint = 0;
    std::vector<uint8_t> Data;
};

struct KTestMesh {
    uint8_t Major = 2;
    uint8_t Minor = 1;
    // Setting a count overrides the true one in the header only, which makes a file that promises
    // more or less than it contains.
    std::optional<int32_t> StreamCount; // none: the number of Streams
    int32_t VertexCount = 0;
    std::optional<int32_t> IndexCount; // none: the number of Indices
    bool GenerateTangents = false;
    int32_t IndexSize = 2;
    std::vector<uint16_t> Indices;
    std::vector<KTestMeshStream> Streams;

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes;
        KByteWriter out(bytes);
        out.Append(".m3d", 4);
        out.U8(Major);
        out.U8(Minor);
        out.U16(0);
        out.I32(StreamCount.value_or(static_cast<int32_t>(Streams.size())));
        out.I32(VertexCount);
        out.I32(IndexCount.value_or(static_cast<int32_t>(Indices.size())));
        // The flag is at offset 20 and exists only when both version tests pass. For version 2.0
        // it is left out and the index size moves from offset 21 to 20.
        if (Major >= 2 && Minor >= 1)
            out.U8(GenerateTangents ? 1 : 0);
        // Only a header value: the indices below are written as 16 bits whatever it says.
        out.I32(IndexSize);
        for (uint16_t index : Indices)
            out.U16(index);
        for (const KTestMeshStream& stream : Streams) {
            out.I32(stream.UsageHint);
            out.I32(0);
            out.Append(stream.Data.data(), stream.Data.size());
        }
        return bytes;
    }
};

// Packs vertex values for a stream's Data, four bytes each, so one position of three floats gives
// 12 bytes.
inline std::vector<uint8_t> KTestFloats(std::initializer_list<float> values)
{
    std::vector<uint8_t> bytes;
    KByteWriter out(bytes);
    for (float value : values)
        out.F32(value);
    return bytes;
}
