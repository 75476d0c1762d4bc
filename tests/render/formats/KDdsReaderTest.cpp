/*
 * Checks the two steps of reading a DDS file. KReadDds validates the bytes and fills a KDdsImage
 * with the format, the size and the byte range of the levels of each face; KDecodeDdsLevel then
 * turns one such range into RGBA pixels. The image refers to positions in the file, so the same
 * bytes must be passed again when decoding. Most files are built in memory from KTestDds with
 * solid colours, whose offsets and pixels can be worked out by hand, and the rest are fixtures
 * written by another program.
 */
#include "render/formats/KDdsReader.h"
#include "tests/render/ResourceFileWriters.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using KPixel = std::array<int, 4>;

// Expects rows from the top, 4 bytes per pixel and no padding between rows. KPixel holds ints, so
// expected values such as 100 + face need no narrowing cast.
KPixel PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// One DXT1 block of solid c (all indices 0) and its DXT3/DXT5 forms with
// opaque alpha.
std::vector<uint8_t> SolidBlock(const std::string& fourCC, uint16_t c)
{
    // The colour goes in low byte first. With the indices 0, all 16 pixels take this first colour,
    // whatever the second one is.
    std::vector<uint8_t> color = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), 0, 0, 0, 0, 0, 0};
    if (fourCC == "DXT1")
        return color;
    // DXT2 and DXT3 store 4 bits of alpha per pixel, so 0xFF bytes are opaque. The other form has
    // two alpha end values, both 255 here, followed by indices that are 0 and pick the first.
    std::vector<uint8_t> block = fourCC == "DXT2" || fourCC == "DXT3"
                                     ? std::vector<uint8_t>(8, 0xFF)
                                     : std::vector<uint8_t>{255, 255, 0, 0, 0, 0, 0, 0};
    // The alpha half must come before the colour half.
    block.insert(block.end(), color.begin(), color.end());
    return block;
}

std::vector<uint8_t> Repeat(const std::vector<uint8_t>& unit, size_t times)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < times; ++i)
        bytes.insert(bytes.end(), unit.begin(), unit.end());
    return bytes;
}

// LevelSize counts the stored bytes, not the decoded ones. FirstPixel is RGBA and is compared with
// the last pixel too, as the payload has one colour throughout.
struct KFormatCase {
    const char* Name;
    KTestDds File;
    KDdsFormat Format;
    size_t LevelSize;
    KPixel FirstPixel;
};

// 0x07E0 sets the six green bits of a 565 colour, which decodes to 0, 255, 0. The payload is one
// block, enough for up to 4 x 4 pixels; a test that makes the image larger must replace it.
KTestDds Compressed(const std::string& fourCC)
{
    KTestDds dds;
    dds.FourCC = fourCC;
    dds.Payload = SolidBlock(fourCC, 0x07E0);
    return dds;
}

KTestDds Uncompressed(uint32_t bits)
{
    KTestDds dds = KTestRgbDds(bits, 2, 2);
    // Blue, green, red bytes; the fourth byte of 32-bit pixels is 0, and is not alpha.
    std::vector<uint8_t> pixel = bits == 24 ? std::vector<uint8_t>{10, 20, 30} : std::vector<uint8_t>{10, 20, 30, 0};
    // Four pixels for 2 x 2, with no row padding: 12 bytes at 24 bits, where a BMP would need 16.
    dds.Payload = Repeat(pixel, 4);
    return dds;
}

TEST(DdsReader, EachAcceptedFormatIsDescribedAndDecodes)
{
    // DXT2 and DXT4 share the block layout of DXT3 and DXT5 and are reported as those. The RGB
    // rows expect 30, 20, 10 because the file stores blue first.
    const KFormatCase cases[] = {
        {"DXT1", Compressed("DXT1"), KDdsFormat::Dxt1, 8, {0, 255, 0, 255}},
        {"DXT2 as DXT3", Compressed("DXT2"), KDdsFormat::Dxt3, 16, {0, 255, 0, 255}},
        {"DXT3", Compressed("DXT3"), KDdsFormat::Dxt3, 16, {0, 255, 0, 255}},
        {"DXT4 as DXT5", Compressed("DXT4"), KDdsFormat::Dxt5, 16, {0, 255, 0, 255}},
        {"DXT5", Compressed("DXT5"), KDdsFormat::Dxt5, 16, {0, 255, 0, 255}},
        {"24-bit RGB", Uncompressed(24), KDdsFormat::Rgb24, 12, {30, 20, 10, 255}},
        {"32-bit RGB reads alpha as 1", Uncompressed(32), KDdsFormat::Rgb32, 16, {30, 20, 10, 255}},
    };
    for (const KFormatCase& c : cases) {
        std::vector<uint8_t> bytes = c.File.Bytes();
        KDdsImage image;
        std::string error;
        ASSERT_TRUE(KReadDds(bytes.data(), bytes.size(), image, error)) << c.Name << ": " << error;
        EXPECT_EQ(c.Format, image.Format) << c.Name;
        EXPECT_FALSE(image.Cube) << c.Name;
        ASSERT_EQ(1u, image.Faces.size()) << c.Name;
        ASSERT_EQ(1u, image.Faces[0].Levels.size()) << c.Name;
        // The data starts after the 4-byte magic and the 124-byte header.
        EXPECT_EQ(128u, image.Faces[0].Levels[0].Offset) << c.Name;
        EXPECT_EQ(c.LevelSize, image.Faces[0].Levels[0].Size) << c.Name;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(KDecodeDdsLevel(image, bytes.data(), bytes.size(), 0, 0, rgba)) << c.Name;
        EXPECT_EQ(c.FirstPixel, PixelAt(rgba, image.Width, 0, 0)) << c.Name;
        EXPECT_EQ(c.FirstPixel, PixelAt(rgba, image.Width, image.Width - 1, image.Height - 1)) << c.Name;
    }
}

TEST(DdsReader, MipLevelsHalveDownToOneAndLieBackToBack)
{
    KTestDds dds = Compressed("DXT1");
    dds.Width = 8;
    dds.Height = 4;
    // Without this flag the reader ignores MipMapCount and describes one level.
    dds.Flags |= 0x20000;
    dds.MipMapCount = 4;
    // 8 x 4 pixels take two blocks. The smaller levels take one whole block each, even 1 x 1.
    dds.Payload = Repeat(SolidBlock("DXT1", 0xF800), 2 + 1 + 1 + 1);
    std::vector<uint8_t> bytes = dds.Bytes();
    KDdsImage image;
    std::string error;
    ASSERT_TRUE(KReadDds(bytes.data(), bytes.size(), image, error)) << error;
    ASSERT_EQ(4, image.LevelCount);
    const int sizes[4][2] = {{8, 4}, {4, 2}, {2, 1}, {1, 1}};
    // Two blocks of 8 bytes lead from 128 to 144, then one block per level leads to 152 and 160.
    const size_t offsets[4] = {128, 144, 152, 160};
    for (int level = 0; level < 4; ++level) {
        const KDdsLevel& range = image.Faces[0].Levels[level];
        EXPECT_EQ(sizes[level][0], range.Width) << level;
        EXPECT_EQ(sizes[level][1], range.Height) << level;
        EXPECT_EQ(offsets[level], range.Offset) << level;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(KDecodeDdsLevel(image, bytes.data(), bytes.size(), 0, level, rgba));
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        EXPECT_EQ((KPixel{255, 0, 0, 255}), PixelAt(rgba, range.Width, range.Width - 1, range.Height - 1));
    }
}

struct KLevelCountCase {
    const char* Name;
    bool Flag;
    uint32_t Count;
    int Expected;
};

TEST(DdsReader, LevelCountFollowsTheFlagAndStopsAtOneByOne)
{
    // A 4 x 2 image has the levels 4 x 2, 2 x 1 and 1 x 1, so a count of 40 ends up as 3.
    const KLevelCountCase cases[] = {
        {"no flag ignores the count", false, 3, 1},
        {"a count of 0 means one level", true, 0, 1},
        {"the count as given", true, 2, 2},
        {"past 1 x 1 is clipped to the full chain", true, 40, 3},
    };
    for (const KLevelCountCase& c : cases) {
        KTestDds dds = KTestRgbDds(32, 4, 2);
        if (c.Flag)
            dds.Flags |= 0x20000;
        dds.MipMapCount = c.Count;
        // Room for the full chain of 8 + 2 + 1 pixels in every case. When fewer levels are
        // described, the bytes left over are no error.
        dds.Payload.assign((8 + 2 + 1) * 4, 0x40);
        std::vector<uint8_t> bytes = dds.Bytes();
        KDdsImage image;
        std::string error;
        ASSERT_TRUE(KReadDds(bytes.data(), bytes.size(), image, error)) << c.Name << ": " << error;
        EXPECT_EQ(c.Expected, image.LevelCount) << c.Name;
        EXPECT_EQ(static_cast<size_t>(c.Expected), image.Faces[0].Levels.size()) << c.Name;
    }
}

TEST(DdsReader, BlockCountsRoundUpForSizesNotAMultipleOfFour)
{
    KTestDds dds = Compressed("DXT5");
    dds.Width = 6;
    dds.Height = 6;
    dds.Payload = Repeat(SolidBlock("DXT5", 0x001F), 4);
    std::vector<uint8_t> bytes = dds.Bytes();
    KDdsImage image;
    std::string error;
    ASSERT_TRUE(KReadDds(bytes.data(), bytes.size(), image, error)) << error;
    // 6 pixels need 2 blocks in each direction, so 4 blocks of 16 bytes.
    EXPECT_EQ(64u, image.Faces[0].Levels[0].Size);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(KDecodeDdsLevel(image, bytes.data(), bytes.size(), 0, 0, rgba));
    // The corner pixel lies in the fourth block, so this also reads a block that the image covers
    // only in part.
    EXPECT_EQ((KPixel{0, 0, 255, 255}), PixelAt(rgba, 6, 5, 5));
}

TEST(DdsReader, CubeMapFacesKeepFileOrderAndUseTheWidthAsEdge)
{
    KTestDds dds = KTestRgbDds(24, 2, 999); // the height of a cube is not used
    // 0x200 marks a cube map and 0xFC00 holds the bits of its six faces.
    dds.Caps2 = 0x200 | 0xFC00;
    dds.Flags |= 0x20000;
    dds.MipMapCount = 2;
    for (uint8_t face = 0; face < 6; ++face) {
        // Each face is written with all its levels before the next face begins: 12 bytes for 2 x 2
        // pixels, then 3 for 1 x 1. The face number is in the blue byte, so a mixed-up face or
        // level shows in the decoded pixel.
        std::vector<uint8_t> level0 = Repeat({face, 0, 0}, 4);
        std::vector<uint8_t> level1 = {static_cast<uint8_t>(100 + face), 0, 0};
        dds.Payload.insert(dds.Payload.end(), level0.begin(), level0.end());
        dds.Payload.insert(dds.Payload.end(), level1.begin(), level1.end());
    }
    std::vector<uint8_t> bytes = dds.Bytes();
    KDdsImage image;
    std::string error;
    ASSERT_TRUE(KReadDds(bytes.data(), bytes.size(), image, error)) << error;
    EXPECT_TRUE(image.Cube);
    EXPECT_EQ(2, image.Height);
    ASSERT_EQ(6u, image.Faces.size());
    for (int face = 0; face < 6; ++face) {
        ASSERT_EQ(2u, image.Faces[face].Levels.size());
        // A face takes 12 + 3 = 15 bytes, so face 2 starts at 158.
        EXPECT_EQ(128u + face * 15u, image.Faces[face].Levels[0].Offset);
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(KDecodeDdsLevel(image, bytes.data(), bytes.size(), face, 1, rgba));
        EXPECT_EQ((KPixel{0, 0, 100 + face, 255}), PixelAt(rgba, 1, 0, 0)) << face;
    }
}

struct KFixtureCase {
    const char* File;
    KDdsFormat Format;
    int Width;
    int Height;
    int Levels;
    KPixel Pixel; // every pixel of every level
};

// Written once by ImageMagick 6.9 ("convert -size 8x8 xc:red -define
// dds:compression=dxt1 red_dxt1.dds" and so on); another writer's idea of the
// format, checked pixel by pixel.
TEST(DdsReader, ImageMagickFilesReadWithTheirPixels)
{
    // halfblue_none.dds is expected with alpha 255 because the fourth byte of a 32-bit pixel is
    // not read as alpha; halfred_dxt5.dds keeps its 127.
    const KFixtureCase cases[] = {
        {"red_dxt1.dds", KDdsFormat::Dxt1, 8, 8, 4, {255, 0, 0, 255}},
        {"halfred_dxt5.dds", KDdsFormat::Dxt5, 8, 8, 4, {255, 0, 0, 127}},
        {"red_none.dds", KDdsFormat::Rgb24, 8, 8, 4, {255, 0, 0, 255}},
        {"halfblue_none.dds", KDdsFormat::Rgb32, 8, 8, 4, {0, 0, 255, 255}},
    };
    for (const KFixtureCase& c : cases) {
        std::string text = KReadFileText(std::string(KILN_FIXTURES_DIR) + "/dds/" + c.File);
        std::vector<uint8_t> bytes(text.begin(), text.end());
        KDdsImage image;
        std::string error;
        ASSERT_TRUE(KReadDds(bytes.data(), bytes.size(), image, error)) << c.File << ": " << error;
        EXPECT_EQ(c.Format, image.Format) << c.File;
        EXPECT_EQ(c.Width, image.Width) << c.File;
        EXPECT_EQ(c.Height, image.Height) << c.File;
        ASSERT_EQ(c.Levels, image.LevelCount) << c.File;
        const KDdsLevel& last = image.Faces[0].Levels.back();
        // For the 8 x 8 DXT1 file the levels take 32 + 8 + 8 + 8 bytes, which with the header
        // makes 184.
        EXPECT_EQ(bytes.size(), last.Offset + last.Size) << c.File << ": every byte belongs to a level";
        for (int level = 0; level < c.Levels; ++level) {
            std::vector<uint8_t> rgba;
            ASSERT_TRUE(KDecodeDdsLevel(image, bytes.data(), bytes.size(), 0, level, rgba));
            for (size_t i = 0; i < rgba.size(); i += 4)
                ASSERT_EQ(c.Pixel, (KPixel{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]}))
                    << c.File << " level " << level << " pixel " << i / 4;
        }
    }
}

TEST(DdsReader, ImageMagickGradientDecodesToItsFourGreys)
{
    std::string text = KReadFileText(std::string(KILN_FIXTURES_DIR) + "/dds/grad_dxt1.dds");
    std::vector<uint8_t> bytes(text.begin(), text.end());
    KDdsImage image;
    std::string error;
    ASSERT_TRUE(KReadDds(bytes.data(), bytes.size(), image, error)) << error;
    ASSERT_EQ(1, image.LevelCount);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(KDecodeDdsLevel(image, bytes.data(), bytes.size(), 0, 0, rgba));
    // One grey per row. 170 and 85 are the two colours a DXT1 block mixes from its ends 255 and 0:
    // two thirds and one third of 255.
    const int greys[4] = {255, 170, 85, 0};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ((KPixel{greys[y], greys[y], greys[y], 255}), PixelAt(rgba, 8, x, y)) << x << "," << y;
}

struct KBrokenCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
};

// Works on a copy; remove must not exceed the size, or the subtraction wraps around.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t remove)
{
    bytes.resize(bytes.size() - remove);
    return bytes;
}

// Takes dds by value, so the shared starting file stays as it was for the next case. A plain
// function pointer accepts lambdas only if they capture nothing.
KTestDds With(KTestDds dds, void (*change)(KTestDds&))
{
    change(dds);
    return dds;
}

TEST(DdsReader, BrokenAndHostileFilesGiveAnErrorAndNoImage)
{
    KTestDds dxt1 = Compressed("DXT1");
    KTestDds cube = Uncompressed(32);
    cube.Caps2 = 0x200;
    // Six faces of 16 bytes, so cutting 16 bytes removes exactly the last one.
    cube.Payload = Repeat(cube.Payload, 6);
    // Cutting 9 bytes takes the 8-byte block and one header byte. A width of 0x80000000 turns
    // negative as a signed 32-bit int, and 0xFFFFFFFF squared times 4 bytes no longer fits 64
    // bits.
    const KBrokenCase cases[] = {
        {"empty", {}},
        {"header cut short", Cut(dxt1.Bytes(), 9)},
        {"level one byte short", Cut(dxt1.Bytes(), 1)},
        {"cube missing its last face", Cut(cube.Bytes(), 16)},
        {"unknown compression", With(dxt1, [](KTestDds& d) { d.FourCC = "ATI2"; }).Bytes()},
        {"DX10 extension", With(dxt1, [](KTestDds& d) { d.FourCC = "DX10"; }).Bytes()},
        {"16-bit RGB", With(Uncompressed(32), [](KTestDds& d) { d.RgbBitCount = 16; }).Bytes()},
        {"RGBA byte order", With(Uncompressed(32), [](KTestDds& d) { std::swap(d.Masks[0], d.Masks[2]); }).Bytes()},
        {"neither compressed nor RGB", With(dxt1, [](KTestDds& d) { d.PixelFlags = 0x20000; }).Bytes()},
        {"zero width", With(dxt1, [](KTestDds& d) { d.Width = 0; }).Bytes()},
        {"zero height", With(dxt1, [](KTestDds& d) { d.Height = 0; }).Bytes()},
        {"huge width", With(dxt1, [](KTestDds& d) { d.Width = 0x80000000u; }).Bytes()},
        {"huge square", With(Uncompressed(32), [](KTestDds& d) { d.Width = d.Height = 0xFFFFFFFFu; }).Bytes()},
        {"levels promised but absent", With(dxt1, [](KTestDds& d) {
             // Three levels are announced, but the payload still has the one block of the first.
             d.Flags |= 0x20000;
             d.MipMapCount = 3;
         }).Bytes()},
    };
    for (const KBrokenCase& c : cases) {
        KDdsImage image;
        // A leftover value, so that 0 afterwards shows that a failed read resets the image and
        // does not just leave it alone.
        image.Width = 77;
        std::string error;
        EXPECT_FALSE(KReadDds(c.Bytes.data(), c.Bytes.size(), image, error)) << c.Name;
        EXPECT_FALSE(error.empty()) << c.Name;
        EXPECT_TRUE(image.Faces.empty()) << c.Name;
        EXPECT_EQ(0, image.Width) << c.Name;
    }
}

} // namespace
