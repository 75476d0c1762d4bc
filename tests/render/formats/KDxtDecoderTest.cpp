/*
 * Decodes DXT blocks built by hand, first one at a time for the colour and alpha modes, then as a
 * whole level whose edge blocks are cropped. ColorHalf makes the colour part and Concat puts an
 * alpha part before it for DXT3 and DXT5.
 */
#include "render/formats/KDxtDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using KPixel = std::array<int, 4>;

KPixel PixelOf(const uint8_t rgba[64], int i) { return {rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]}; }

// Colour half: c0, c1 (565) and the first four pixels' indices 0, 1, 2, 3.
std::vector<uint8_t> ColorHalf(uint16_t c0, uint16_t c1)
{
    // 0xE4 is 11 10 01 00 in binary, and the first pixel uses the lowest two bits. The other three
    // rows have index 0.
    return {static_cast<uint8_t>(c0), static_cast<uint8_t>(c0 >> 8), static_cast<uint8_t>(c1),
            static_cast<uint8_t>(c1 >> 8), 0xE4, 0, 0, 0};
}

struct KBlockCase {
    const char* Name;
    KDxtFormat Format;
    std::vector<uint8_t> Block;
    KPixel Expected[4]; // pixels 0..3 of the top row
};

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DxtDecoder, BlocksDecodeToTheReferenceColoursAndAlphas)
{
    // In DXT1 the order of the two colours picks the mode. Red first is the larger number and
    // gives mixes in thirds, 170 and 85; blue first gives one half mix, 127, and transparent
    // black.
    const uint16_t red = 0xF800, blue = 0x001F;
    // DXT5 alpha indices 0, 1, 2, 7 for pixels 0..3: bits 000 001 010 111.
    const std::vector<uint8_t> alphaBits = {0x08 | (0x2 << 6), 0x2 >> 2 | (0x7 << 1), 0, 0, 0, 0};
    // DXT3 alpha takes the low four bits first and multiplies by 17: 0x84 gives 68, then 136. DXT5
    // with 255 before 0 mixes in sevenths: index 2 is 6 * 255 / 7 = 218, index 7 is 36. With 0
    // before 255 it mixes in fifths, so index 2 is 51, and index 7 means 255.
    const KBlockCase cases[] = {
        {"dxt1 four colours", KDxtFormat::Dxt1, ColorHalf(red, blue),
         {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}}},
        {"dxt1 three colours and transparent", KDxtFormat::Dxt1, ColorHalf(blue, red),
         {{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}}},
        {"dxt3 explicit alpha, always four colours", KDxtFormat::Dxt3,
         Concat({0xF0, 0x84, 0, 0, 0, 0, 0, 0}, ColorHalf(blue, red)),
         {{0, 0, 255, 0}, {255, 0, 0, 255}, {85, 0, 170, 68}, {170, 0, 85, 136}}},
        {"dxt5 eight alphas", KDxtFormat::Dxt5, Concat(Concat({255, 0}, alphaBits), ColorHalf(red, blue)),
         {{255, 0, 0, 255}, {0, 0, 255, 0}, {170, 0, 85, 218}, {85, 0, 170, 36}}},
        {"dxt5 six alphas with 0 and 255", KDxtFormat::Dxt5, Concat(Concat({0, 255}, alphaBits), ColorHalf(red, blue)),
         {{255, 0, 0, 0}, {0, 0, 255, 255}, {170, 0, 85, 51}, {85, 0, 170, 255}}},
    };
    for (const KBlockCase& c : cases) {
        ASSERT_EQ(static_cast<size_t>(KDxtBlockSize(c.Format)), c.Block.size()) << c.Name;
        uint8_t rgba[64];
        KDecodeDxtBlock(c.Format, c.Block.data(), rgba);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.Expected[i], PixelOf(rgba, i)) << c.Name << " pixel " << i;
    }
}

TEST(DxtDecoder, ALevelWhoseSizeIsNotAMultipleOfFourCropsItsEdgeBlocks)
{
    // 6 x 5 pixels = 2 x 2 blocks, each one solid colour (all indices 0).
    const uint16_t colors[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::vector<uint8_t> blocks;
    for (uint16_t c : colors) {
        std::vector<uint8_t> block = ColorHalf(c, 0);
        // Clears the indices from ColorHalf, so the whole block shows c.
        block[4] = 0;
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    ASSERT_EQ(blocks.size(), KDxtLevelSize(KDxtFormat::Dxt1, 6, 5));
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(KDecodeDxtLevel(KDxtFormat::Dxt1, blocks.data(), blocks.size(), 6, 5, rgba));
    ASSERT_EQ(6u * 5u * 4u, rgba.size());
    auto at = [&](int x, int y) {
        size_t i = (static_cast<size_t>(y) * 6 + x) * 4;
        return KPixel{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    };
    // The last pixel of the first block, then one pixel from each of the others; (5, 4) is also
    // the last pixel of the level.
    EXPECT_EQ((KPixel{255, 0, 0, 255}), at(3, 3));
    EXPECT_EQ((KPixel{0, 255, 0, 255}), at(4, 0));
    EXPECT_EQ((KPixel{0, 0, 255, 255}), at(0, 4));
    EXPECT_EQ((KPixel{255, 255, 255, 255}), at(5, 4));

    // One byte short is refused, and the pixels of the earlier decode are cleared.
    EXPECT_FALSE(KDecodeDxtLevel(KDxtFormat::Dxt1, blocks.data(), blocks.size() - 1, 6, 5, rgba));
    EXPECT_TRUE(rgba.empty());
    EXPECT_FALSE(KDecodeDxtLevel(KDxtFormat::Dxt1, blocks.data(), blocks.size(), 0, 5, rgba));
}

} // namespace
