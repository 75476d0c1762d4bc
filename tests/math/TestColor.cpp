/*
 * Checks how float colours are packed into 32-bit ARGB, first as a number, then as bytes in
 * memory.
 */
#include "math/KColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// Channels are clamped to 0..1, scaled by 255 and cut, not rounded: 0.5 gives 127.5, hence 7F.
TEST(MathColor, PackTruncatesAndClampsEachChannelIntoArgb)
{
    struct Case {
        KColor color;
        uint32_t expected;
    } cases[] = {
        {{1.2f, 0.5f, -0.1f, 1.0f}, 0xFFFF7F00u},
        {{0.0f, 0.0f, 0.0f, 0.0f}, 0x00000000u},
        {{1.0f, 1.0f, 1.0f, 1.0f}, 0xFFFFFFFFu},
        {{0.2f, 0.4f, 0.6f, 0.8f}, 0xCC336699u},
        {{0.999f, 0.0f, 0.0f, 0.0f}, 0x00FE0000u}, // 254.7 truncates
        {{1e30f, -1e30f, NAN, 0.5f}, 0x7FFF0000u},  // out of range and NaN stay in bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(KPackColor(c.color), c.expected) << std::hex << c.expected;
}

// This order holds on little-endian machines, where the low byte, blue, comes first.
TEST(MathColor, PackedBytesLieInMemoryAsBlueGreenRedAlpha)
{
    const uint32_t packed = KPackColor({1.0f, 0.5f, 0.2f, 0.8f});
    unsigned char bytes[4];
    std::memcpy(bytes, &packed, 4);
    EXPECT_EQ(bytes[0], 51);  // blue
    EXPECT_EQ(bytes[1], 127); // green
    EXPECT_EQ(bytes[2], 255); // red
    EXPECT_EQ(bytes[3], 204); // alpha
}
