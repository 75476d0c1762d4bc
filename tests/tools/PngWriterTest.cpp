// The icon files: the format's checksums, a known file byte for byte, and
// pictures of every size read back whole, across the stored blocks' 64 KB limit.
#include "tests/tools/PngTestReader.h"
#include "tools/PngWriter.h"

#include <gtest/gtest.h>

namespace {

const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

} // namespace

TEST(PngWriter, ChecksumsMatchTheirPublishedCheckValues)
{
    EXPECT_EQ(0xCBF43926u, PngCrc32(Bytes("123456789"), 9));
    EXPECT_EQ(0u, PngCrc32(Bytes(""), 0));
    EXPECT_EQ(0xAE426082u, PngCrc32(Bytes("IEND"), 4)); // every PNG file ends with it
    EXPECT_EQ(0x11E60398u, Adler32(Bytes("Wikipedia"), 9));
    EXPECT_EQ(1u, Adler32(Bytes(""), 0));
    // Past the point where the sums would overflow without the modulus.
    std::vector<uint8_t> ones(100000, 0xFF);
    uint64_t a = 1, b = 0;
    for (uint8_t byte : ones) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(uint32_t(b << 16 | a), Adler32(ones.data(), ones.size()));
}

TEST(PngWriter, OnePixelFileIsExactlyTheKnownBytes)
{
    ContentImage image(1, 1, 0);
    const uint8_t pixel[4] = {0x11, 0x22, 0x33, 0x44};
    std::copy(pixel, pixel + 4, image.At(0, 0));
    const std::vector<uint8_t> expected = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,                                     // signature
        0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, // IHDR
        0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89,                   //
        0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x01,                         // IDAT, zlib header
        0x01, 0x05, 0x00, 0xFA, 0xFF,                                                       // final stored block
        0x00, 0x11, 0x22, 0x33, 0x44,                                                       // filter 0, the pixel
        0x01, 0x59, 0x00, 0xAB, 0x48, 0xCF, 0xFD, 0xF5,                                     // Adler-32, CRC
        0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};            // IEND
    EXPECT_EQ(expected, WritePng(image));
}

TEST(PngWriter, PicturesOfEverySizeReadBackWhole)
{
    struct SizeCase {
        int Width, Height;
        const char* Why;
    };
    const SizeCase cases[] = {
        {1, 1, "smallest"},
        {3, 2, "rows not a multiple of 4 bytes"},
        {64, 255, "exactly one full stored block"},
        {64, 510, "exactly two full stored blocks"},
        {256, 256, "the largest icon, five blocks"},
    };
    for (const SizeCase& c : cases) {
        ContentImage image(c.Width, c.Height);
        for (size_t i = 0; i < image.Pixels.size(); ++i)
            image.Pixels[i] = uint8_t(i * 7 + i / 251);
        ContentImage back;
        std::string error;
        ASSERT_TRUE(PngTest::Read(WritePng(image), back, error)) << c.Why << ": " << error;
        EXPECT_EQ(c.Width, back.Width) << c.Why;
        EXPECT_EQ(c.Height, back.Height) << c.Why;
        EXPECT_EQ(image.Pixels, back.Pixels) << c.Why;
    }
}
