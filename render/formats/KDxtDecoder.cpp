/*
 * Decodes DXT blocks to RGBA bytes on the CPU. KDecodeDxtLevel checks the byte count, then unpacks
 * block after block into a 64-byte scratch square and copies the part that lies inside the
 * picture. KDecodeDxtBlock splits a block into its colour half and, for DXT3 and DXT5, its alpha
 * half, which are decoded into the same 16 pixels.
 */
#include "render/formats/KDxtDecoder.h"

#include <cstring>

namespace {

struct KRgba {
    uint8_t r, g, b, a;
};

// The top bits are repeated in the freed low bits: a red of 16 becomes 128 | 4 = 132, and a green
// of 32 becomes 128 | 2 = 130.
KRgba Expand565(uint16_t c)
{
    uint8_t r = static_cast<uint8_t>((c >> 11) & 31);
    uint8_t g = static_cast<uint8_t>((c >> 5) & 63);
    uint8_t b = static_cast<uint8_t>(c & 31);
    // Bit replication maps 31 and 63 to 255 exactly.
    return {static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
            static_cast<uint8_t>((b << 3) | (b >> 2)), 255};
}

// The weights must add up to the divisor, which keeps the result within 0 to 255. Mixing 255 and 0
// with weights 2 and 1 over 3 gives 170.
uint8_t Mix(int a, int b, int weightA, int weightB, int divisor)
{
    return static_cast<uint8_t>((a * weightA + b * weightB) / divisor);
}

KRgba MixColor(KRgba a, KRgba b, int weightA, int weightB, int divisor)
{
    return {Mix(a.r, b.r, weightA, weightB, divisor), Mix(a.g, b.g, weightA, weightB, divisor),
            Mix(a.b, b.b, weightA, weightB, divisor), 255};
}

uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The 8-byte colour half of every format. Alpha is left at 255 except for the
// transparent entry of three-colour DXT1 blocks.
void DecodeColorBlock(const uint8_t* block, bool allowThreeColor, uint8_t rgba[64])
{
    uint16_t c0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
    uint16_t c1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
    KRgba palette[4];
    palette[0] = Expand565(c0);
    palette[1] = Expand565(c1);
    // The raw 16-bit values are compared, not the expanded colours, as their order selects the
    // mode. Equal values take the three-colour branch where it is allowed.
    if (c0 > c1 || !allowThreeColor) {
        palette[2] = MixColor(palette[0], palette[1], 2, 1, 3);
        palette[3] = MixColor(palette[0], palette[1], 1, 2, 3);
    } else {
        palette[2] = MixColor(palette[0], palette[1], 1, 1, 2);
        palette[3] = {0, 0, 0, 0};
    }
    uint32_t indices = ReadU32(block + 4);
    for (int i = 0; i < 16; ++i) {
        const KRgba& c = palette[(indices >> (2 * i)) & 3];
        rgba[4 * i + 0] = c.r;
        rgba[4 * i + 1] = c.g;
        rgba[4 * i + 2] = c.b;
        rgba[4 * i + 3] = c.a;
    }
}

void DecodeExplicitAlpha(const uint8_t* block, uint8_t rgba[64])
{
    for (int i = 0; i < 16; ++i) {
        // Two pixels share a byte, low half first: pixel 5 takes the high half of byte 2.
        // Multiplying by 17 then spreads 0 to 15 evenly over 0 to 255.
        int nibble = (block[i / 2] >> (4 * (i & 1))) & 15;
        rgba[4 * i + 3] = static_cast<uint8_t>(nibble * 17);
    }
}

// The order of the two end values picks the table. With 255 and 0 there are six steps between
// them, the first 255 * 6 / 7 = 218; otherwise there are four steps, plus fixed entries for 0 and
// 255.
void DecodeInterpolatedAlpha(const uint8_t* block, uint8_t rgba[64])
{
    int a0 = block[0];
    int a1 = block[1];
    uint8_t values[8] = {static_cast<uint8_t>(a0), static_cast<uint8_t>(a1)};
    if (a0 > a1) {
        for (int i = 2; i < 8; ++i)
            values[i] = Mix(a0, a1, 8 - i, i - 1, 7);
    } else {
        for (int i = 2; i < 6; ++i)
            values[i] = Mix(a0, a1, 6 - i, i - 1, 5);
        values[6] = 0;
        values[7] = 255;
    }
    // The sixteen 3-bit indices fill 48 bits and are gathered into one number because some cross
    // byte boundaries; pixel 10 uses bits 30 to 32.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        rgba[4 * i + 3] = values[(bits >> (3 * i)) & 7];
}

} // namespace

int KDxtBlockSize(KDxtFormat format) { return format == KDxtFormat::Dxt1 ? 8 : 16; }

size_t KDxtLevelSize(KDxtFormat format, int width, int height)
{
    if (width < 1 || height < 1)
        return 0;
    size_t across = (static_cast<size_t>(width) + 3) / 4;
    size_t down = (static_cast<size_t>(height) + 3) / 4;
    return across * down * static_cast<size_t>(KDxtBlockSize(format));
}

// Colour must be decoded before alpha: DecodeColorBlock writes all four bytes of a pixel and would
// overwrite alpha values already stored. The block must hold KDxtBlockSize(format) bytes, as no
// length is checked here.
void KDecodeDxtBlock(KDxtFormat format, const uint8_t* block, uint8_t rgba[64])
{
    switch (format) {
    case KDxtFormat::Dxt1:
        DecodeColorBlock(block, true, rgba);
        break;
    case KDxtFormat::Dxt3:
        DecodeColorBlock(block + 8, false, rgba);
        DecodeExplicitAlpha(block, rgba);
        break;
    case KDxtFormat::Dxt5:
        DecodeColorBlock(block + 8, false, rgba);
        DecodeInterpolatedAlpha(block, rgba);
        break;
    }
}

bool KDecodeDxtLevel(KDxtFormat format, const uint8_t* blocks, size_t size, int width, int height,
                     std::vector<uint8_t>& rgba)
{
    rgba.clear();
    size_t expected = KDxtLevelSize(format, width, height);
    if (expected == 0 || size != expected)
        return false;
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    int across = (width + 3) / 4;
    int down = (height + 3) / 4;
    size_t blockSize = static_cast<size_t>(KDxtBlockSize(format));
    uint8_t pixels[64];
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            KDecodeDxtBlock(format, blocks + (static_cast<size_t>(by) * across + bx) * blockSize, pixels);
            // Edge blocks are cut to the picture: at 6 x 6, the second block across gives 2
            // columns and the second row of blocks gives 2 rows. Copying all 4 would run into the
            // next row or past the end of rgba.
            for (int y = 0; y < 4 && by * 4 + y < height; ++y) {
                int columns = width - bx * 4 < 4 ? width - bx * 4 : 4;
                size_t target = (static_cast<size_t>(by * 4 + y) * width + bx * 4) * 4;
                std::memcpy(&rgba[target], &pixels[y * 16], static_cast<size_t>(columns) * 4);
            }
        }
    }
    return true;
}
