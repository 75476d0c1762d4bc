// DDS files the content tool writes: headers the engine's reader and common
// tools accept, level data of the right size, and a block encoder whose
// output decodes back close to its input.
#include "render/formats/KDdsReader.h"
#include "tools/DdsWriter.h"
#include "tools/DxtEncoder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Puts the bytes together as little-endian, whatever the host's byte order or the offset's
// alignment. The offset isn't checked: the caller must make sure that four bytes are there.
uint32_t U32(const std::vector<uint8_t>& bytes, size_t offset)
{
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

// The header fields, read at their file offsets (magic included).
struct DdsHeader {
    uint32_t Size, Flags, Height, Width, PitchOrLinearSize, Depth, MipMapCount;
    uint32_t FormatSize, FormatFlags, FourCC, BitCount, RedMask, GreenMask, BlueMask, AlphaMask;
    uint32_t Caps, Caps2;
};

// Offsets count from the start of the file, so each is 4 more than in the header structure, which
// follows the magic. The jump from 28 to 76 passes over the 44 reserved bytes. The vector must
// hold at least 116 bytes; the caller checks the file size first.
DdsHeader ReadHeader(const std::vector<uint8_t>& bytes)
{
    DdsHeader h;
    h.Size = U32(bytes, 4);
    h.Flags = U32(bytes, 8);
    h.Height = U32(bytes, 12);
    h.Width = U32(bytes, 16);
    h.PitchOrLinearSize = U32(bytes, 20);
    h.Depth = U32(bytes, 24);
    h.MipMapCount = U32(bytes, 28);
    h.FormatSize = U32(bytes, 76);
    h.FormatFlags = U32(bytes, 80);
    h.FourCC = U32(bytes, 84);
    h.BitCount = U32(bytes, 88);
    h.RedMask = U32(bytes, 92);
    h.GreenMask = U32(bytes, 96);
    h.BlueMask = U32(bytes, 100);
    h.AlphaMask = U32(bytes, 104);
    h.Caps = U32(bytes, 108);
    h.Caps2 = U32(bytes, 112);
    return h;
}

// PitchOrLinearSize has two meanings: the bytes of the whole top level for DXT5, and the bytes of
// one row for uncompressed formats. FileSize includes the 128 bytes of magic and header.
struct HeaderCase {
    DdsFormat Format;
    int Width, Height;
    bool Mips;
    uint32_t PitchOrLinearSize;
    uint32_t Levels;
    size_t FileSize;
};

TEST(DdsWriter, HeadersDescribeFormatSizeAndLevels)
{
    using namespace DdsFlags;
    // DXT5 stores 16 bytes per 4x4 block and rounds sides up. So 8x4 takes 2 blocks, or 32 bytes,
    // and its levels 4x2, 2x1 and 1x1 still take a full block each; 6x6 takes 2x2 blocks, or 64
    // bytes. The 5x3 R8G8B8 case shows that rows aren't padded: 5 * 3 = 15 bytes a row, 45 in all.
    const HeaderCase cases[] = {
        {DdsFormat::Dxt5, 256, 256, false, 65536, 1, 128 + 65536},
        {DdsFormat::Dxt5, 8, 4, true, 32, 4, 128 + 32 + 16 + 16 + 16},
        {DdsFormat::Dxt5, 6, 6, false, 64, 1, 128 + 64},
        {DdsFormat::A8R8G8B8, 8, 8, false, 32, 1, 128 + 256},
        {DdsFormat::A8R8G8B8, 4, 2, true, 16, 3, 128 + 32 + 8 + 4},
        {DdsFormat::R8G8B8, 5, 3, false, 15, 1, 128 + 45},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " format " << int(c.Format));
        ContentImage image(c.Width, c.Height, 0x336699FF);
        std::vector<ContentImage> levels = c.Mips ? BuildMipChain(image) : std::vector<ContentImage>{image};
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(WriteDds(levels, c.Format, bytes, error)) << error;
        ASSERT_EQ(c.FileSize, bytes.size());
        EXPECT_EQ(std::string("DDS "), std::string(bytes.begin(), bytes.begin() + 4));
        DdsHeader h = ReadHeader(bytes);
        bool compressed = c.Format == DdsFormat::Dxt5;
        EXPECT_EQ(124u, h.Size);
        // Masked, so that this line checks the four required flags alone; the flags that depend on
        // the case follow.
        EXPECT_EQ(Caps | Height | Width | PixelFormat, h.Flags & (Caps | Height | Width | PixelFormat));
        EXPECT_EQ(compressed, (h.Flags & LinearSize) != 0);
        EXPECT_EQ(!compressed, (h.Flags & Pitch) != 0);
        EXPECT_EQ(c.Levels > 1, (h.Flags & MipMapCount) != 0);
        EXPECT_EQ(uint32_t(c.Width), h.Width);
        EXPECT_EQ(uint32_t(c.Height), h.Height);
        EXPECT_EQ(c.PitchOrLinearSize, h.PitchOrLinearSize);
        EXPECT_EQ(0u, h.Depth);
        // The count is 1 for a single level, even though the mip-map flag is then unset.
        EXPECT_EQ(c.Levels, h.MipMapCount);
        EXPECT_EQ(32u, h.FormatSize);
        EXPECT_EQ(c.Levels > 1 ? (CapsTexture | CapsComplex | CapsMipMap) : CapsTexture, h.Caps);
        EXPECT_EQ(0u, h.Caps2); // not a cube map
        if (compressed) {
            EXPECT_EQ(FourCC, h.FormatFlags);
            EXPECT_EQ(0x35545844u, h.FourCC); // "DXT5"
        } else {
            bool alpha = c.Format == DdsFormat::A8R8G8B8;
            EXPECT_EQ(Rgb | (alpha ? AlphaPixels : 0u), h.FormatFlags);
            EXPECT_EQ(alpha ? 32u : 24u, h.BitCount);
            EXPECT_EQ(0x00FF0000u, h.RedMask);
            EXPECT_EQ(0x0000FF00u, h.GreenMask);
            EXPECT_EQ(0x000000FFu, h.BlueMask);
            EXPECT_EQ(alpha ? 0xFF000000u : 0u, h.AlphaMask);
        }
    }
}

TEST(DdsWriter, UncompressedTexelsAreBlueGreenRedAlphaInMemory)
{
    // The colour is written as 0xRRGGBBAA, so red is 0x11 and alpha 0x44. In the file blue comes
    // first, because the formats are named from the highest byte of a little-endian number down.
    ContentImage image(1, 1, 0x11223344);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(WriteDds({image}, DdsFormat::A8R8G8B8, bytes, error));
    EXPECT_EQ((std::vector<uint8_t>{0x33, 0x22, 0x11, 0x44}), std::vector<uint8_t>(bytes.begin() + 128, bytes.end()));
    ASSERT_TRUE(WriteDds({image}, DdsFormat::R8G8B8, bytes, error));
    EXPECT_EQ((std::vector<uint8_t>{0x33, 0x22, 0x11}), std::vector<uint8_t>(bytes.begin() + 128, bytes.end()));
}

TEST(DdsWriter, RefusesLevelsThatDoNotHalve)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(WriteDds({}, DdsFormat::Dxt5, bytes, error));
    // After 8x8 the next level has to be 4x4. Levels count from 0, so the error names level 1.
    EXPECT_FALSE(WriteDds({ContentImage(8, 8), ContentImage(3, 4)}, DdsFormat::Dxt5, bytes, error));
    EXPECT_NE(std::string::npos, error.find("mip level 1")) << error;
    EXPECT_TRUE(bytes.empty());
}

TEST(DxtEncoder, FlatBlocksAndFullCoverageComeBackExactly)
{
    // A white page with 0/255 coverage (text) must keep every texel exact.
    ContentImage image(8, 8, 0xFFFFFF00);
    // Mixes both coverage values within each block: the first row starts 255, 0, 0, 255. DXT5 can
    // hold this exactly, since 0 and 255 both fit as alpha endpoints and white survives the
    // rounding to 5 and 6 bits.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.At(x, y)[3] = ((x * 7 + y * 3) % 5 < 2) ? 255 : 0;
    ContentImage decoded = DecodeDxt5(EncodeDxt5(image).data(), 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(image.At(x, y)[c], decoded.At(x, y)[c]) << x << "," << y << " channel " << c;
}

// A ramp between two colours lies on a line through colour space, which is
// what a block's two endpoints can express (one channel falling while the
// others rise included); alpha runs on its own.
TEST(DxtEncoder, GradientsStayClose)
{
    ContentImage image(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // x + y runs from 0 to 30, so t covers 0 to 255 exactly, and blue stays between 64 and
            // 191. Alpha depends on y alone, reaching 15 * 17 = 255 in the last row.
            int t = (x + y) * 255 / 30;
            uint8_t* p = image.At(x, y);
            p[0] = uint8_t(t);
            p[1] = uint8_t(255 - t);
            p[2] = uint8_t(64 + t / 2);
            p[3] = uint8_t(y * 17);
        }
    }
    ContentImage decoded = DecodeDxt5(EncodeDxt5(image).data(), 16, 16);
    int worstColour = 0, worstAlpha = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            for (int c = 0; c < 3; ++c)
                worstColour = std::max(worstColour, std::abs(image.At(x, y)[c] - decoded.At(x, y)[c]));
            worstAlpha = std::max(worstAlpha, std::abs(image.At(x, y)[3] - decoded.At(x, y)[3]));
        }
    }
    // Across one block x + y changes by 6, so red changes by about 51. The four colours of a block
    // then lie about 17 apart, which allows an error of about 8 before the endpoints are rounded
    // to 5 or 6 bits.
    EXPECT_LE(worstColour, 16);
    // Alpha also spans 51 in a block, but has eight values to share it, about 7 apart, hence the
    // tighter limit.
    EXPECT_LE(worstAlpha, 6);
}

TEST(DxtEncoder, SidesThatAreNotMultiplesOfFourStillFillWholeBlocks)
{
    ContentImage image(5, 3, 0xFF0000FF);
    std::vector<uint8_t> blocks = EncodeDxt5(image);
    // 5x3 rounds up to two blocks by one, at 16 bytes each.
    ASSERT_EQ(2u * 1u * 16u, blocks.size());
    ContentImage decoded = DecodeDxt5(blocks.data(), 5, 3);
    // The corner texel lies in the second block, where just one column and three rows belong to
    // the image. Whatever fills the rest of the block must not tint it.
    EXPECT_EQ(255, decoded.At(4, 2)[0]);
    EXPECT_EQ(0, decoded.At(4, 2)[1]);
    EXPECT_EQ(255, decoded.At(4, 2)[3]);
}

// The engine reads the faces back in the order written, +X first.
TEST(DdsWriter, CubeMapsKeepTheirSixFacesInOrder)
{
    std::vector<ContentImage> faces[6];
    // Red marks the face, from 0 to 200 in steps of 40, so two swapped faces would show up.
    for (int face = 0; face < 6; ++face)
        faces[face] = BuildMipChain(ContentImage(8, 8, 0x000000FFu | uint32_t(face * 40) << 24));
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(WriteDdsCube(faces, DdsFormat::R8G8B8, bytes, error)) << error;
    KDdsImage image;
    ASSERT_TRUE(KReadDds(bytes.data(), bytes.size(), image, error)) << error;
    EXPECT_TRUE(image.Cube);
    ASSERT_EQ(6u, image.Faces.size());
    EXPECT_EQ(4, image.LevelCount);
    for (int face = 0; face < 6; ++face) {
        std::vector<uint8_t> rgba;
        // Level 3 is the 1x1 end of the chain 8, 4, 2, 1. Reading it for each face finds the right
        // colour if the faces are stored one after another, each with its full chain.
        ASSERT_TRUE(KDecodeDdsLevel(image, bytes.data(), bytes.size(), face, 3, rgba));
        EXPECT_EQ(face * 40, rgba[0]) << face;
    }
    // Each face has 64 + 16 + 4 + 1 = 85 texels of 3 bytes, 255 bytes in all.
    EXPECT_EQ(DdsHeaderSize + 6 * (8 * 8 + 4 * 4 + 2 * 2 + 1) * 3, bytes.size());
}

TEST(DdsWriter, RefusesCubeFacesThatDiffer)
{
    // Face 3 is replaced whole before each call, so each case differs from the other five faces in
    // one way: a smaller size, a different height, or more mip levels.
    std::vector<ContentImage> faces[6];
    for (auto& levels : faces)
        levels = {ContentImage(8, 8)};
    std::vector<uint8_t> bytes;
    std::string error;
    faces[3] = {ContentImage(4, 4)};
    EXPECT_FALSE(WriteDdsCube(faces, DdsFormat::R8G8B8, bytes, error));
    faces[3] = {ContentImage(8, 4)};
    EXPECT_FALSE(WriteDdsCube(faces, DdsFormat::R8G8B8, bytes, error));
    faces[3] = BuildMipChain(ContentImage(8, 8));
    EXPECT_FALSE(WriteDdsCube(faces, DdsFormat::R8G8B8, bytes, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
