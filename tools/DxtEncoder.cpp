/*
 * Packs 4x4 texel blocks into 16 bytes, alpha and colour separately, and unpacks them again. Each
 * half picks two endpoints, builds the palette they imply and stores the nearest palette entry for
 * each texel. Encoder and decoder share AlphaPalette and ColorPalette, so the error measured while
 * encoding is the error the decoder shows. A change to either palette therefore alters both
 * directions.
 */
#include "tools/DxtEncoder.h"

#include <algorithm>
#include <cstdlib>

namespace {

// ---- alpha ----------------------------------------------------------------

void AlphaPalette(uint8_t a0, uint8_t a1, int palette[8])
{
    palette[0] = a0;
    palette[1] = a1;
    // The order of the endpoints selects the mode; no other bit records it. 210 and 0 give six
    // steps between them, 180 down to 30. 50 and 100 give only four, 60 to 90, plus fixed 0 and
    // 255. Equal endpoints fall into the second mode.
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i)
            palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i <= 4; ++i)
            palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
}

// Fills the indices for the endpoints; returns the summed squared error.
int FitAlpha(const uint8_t texels[64], uint8_t a0, uint8_t a1, uint8_t indices[16])
{
    int palette[8];
    AlphaPalette(a0, a1, palette);
    int error = 0;
    for (int i = 0; i < 16; ++i) {
        int alpha = texels[i * 4 + 3];
        int best = 0;
        int bestError = 1 << 30;
        for (int code = 0; code < 8; ++code) {
            int difference = palette[code] - alpha;
            // The strict comparison keeps the lowest code on a tie, which makes the output
            // repeatable.
            if (difference * difference < bestError) {
                bestError = difference * difference;
                best = code;
            }
        }
        indices[i] = uint8_t(best);
        error += bestError;
    }
    return error;
}

void EncodeAlphaBlock(const uint8_t texels[64], uint8_t block[8])
{
    // The inner range starts inverted and stays so when no texel lies strictly between 0 and 255.
    int low = 255, high = 0, innerLow = 255, innerHigh = 0;
    for (int i = 0; i < 16; ++i) {
        int alpha = texels[i * 4 + 3];
        low = std::min(low, alpha);
        high = std::max(high, alpha);
        if (alpha != 0 && alpha != 255) {
            innerLow = std::min(innerLow, alpha);
            innerHigh = std::max(innerHigh, alpha);
        }
    }
    uint8_t indices[16];
    // High first selects the eight-level mode. In a block of uniform alpha both ends are equal,
    // and code 0 still matches exactly.
    uint8_t a0 = uint8_t(high), a1 = uint8_t(low);
    int error = FitAlpha(texels, a0, a1, indices);
    if (innerLow > innerHigh)
        innerLow = innerHigh = 0; // only 0 and 255 in the block: the fixed codes carry them
    uint8_t sixIndices[16];
    // The lower value goes first to select the mode with fixed 0 and 255. For alphas 0, 100, 140
    // and 255 it is exact, while the eight-level palette offers only 109 and 145 for the middle
    // two.
    int sixError = FitAlpha(texels, uint8_t(innerLow), uint8_t(innerHigh), sixIndices);
    if (sixError < error) {
        a0 = uint8_t(innerLow);
        a1 = uint8_t(innerHigh);
        std::copy(sixIndices, sixIndices + 16, indices);
    }
    block[0] = a0;
    block[1] = a1;
    uint64_t bits = 0;
    // Texel i takes the three bits from 3 * i, so indices cross byte borders: texel 5 uses bits 15
    // to 17. Collecting all 48 bits first avoids splitting them by hand.
    for (int i = 0; i < 16; ++i)
        bits |= uint64_t(indices[i]) << (3 * i);
    for (int i = 0; i < 6; ++i)
        block[2 + i] = uint8_t(bits >> (8 * i));
}

// ---- colour ---------------------------------------------------------------

uint16_t To565(int r, int g, int b)
{
    // Adding 127 before the division rounds to the nearest step: 128 in red gives 4095 / 255 = 16.
    return uint16_t(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | ((b * 31 + 127) / 255));
}

void From565(uint16_t c, int rgb[3])
{
    int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // Repeating the top bits in the empty low ones stretches the range to both ends: 31 becomes
    // 248 | 7 = 255, and 0 stays 0.
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

// DXT5 colour blocks always decode in the four-colour mode.
void ColorPalette(uint16_t c0, uint16_t c1, int palette[4][3])
{
    From565(c0, palette[0]);
    From565(c1, palette[1]);
    for (int c = 0; c < 3; ++c) {
        palette[2][c] = (2 * palette[0][c] + palette[1][c]) / 3;
        palette[3][c] = (palette[0][c] + 2 * palette[1][c]) / 3;
    }
}

// The bounding box's two corners along the direction the texels run: a
// channel that falls while the widest channel rises swaps its ends.
void BoxEndpoints(const uint8_t texels[64], const bool used[16], int high[3], int low[3])
{
    int count = 0;
    int mean[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        high[c] = 0;
        low[c] = 255;
    }
    for (int i = 0; i < 16; ++i) {
        if (!used[i])
            continue;
        ++count;
        for (int c = 0; c < 3; ++c) {
            int value = texels[i * 4 + c];
            high[c] = std::max(high[c], value);
            low[c] = std::min(low[c], value);
            mean[c] += value;
        }
    }
    int widest = 0;
    for (int c = 1; c < 3; ++c)
        if (high[c] - low[c] > high[widest] - low[widest])
            widest = c;
    for (int c = 0; c < 3; ++c) {
        if (c == widest)
            continue;
        // Only the sign matters, so each deviation is scaled by count instead of dividing the
        // mean. The sum stays within 16 * 4080 * 4080, about 266 million, which fits a 32-bit
        // long.
        long covariance = 0;
        for (int i = 0; i < 16; ++i) {
            if (!used[i])
                continue;
            long a = long(texels[i * 4 + widest]) * count - mean[widest];
            long b = long(texels[i * 4 + c]) * count - mean[c];
            covariance += a * b;
        }
        if (covariance < 0)
            std::swap(high[c], low[c]);
    }
    for (int c = 0; c < 3; ++c) {
        // A swapped channel has a negative difference, so the same two lines pull its ends
        // together as well: 200 and 40 become 190 and 50, and 40 and 200 become 50 and 190.
        int inset = (high[c] - low[c]) / 16;
        high[c] -= inset;
        low[c] += inset;
    }
}

void EncodeColorBlock(const uint8_t texels[64], uint8_t block[8])
{
    bool used[16];
    bool any = false;
    // Transparent texels are kept out of the endpoint choice so that their hidden colour cannot
    // stretch the box. They still receive an index below.
    for (int i = 0; i < 16; ++i)
        any |= used[i] = texels[i * 4 + 3] != 0;
    if (!any) // a fully transparent block: its colour is never seen, take all texels
        std::fill(used, used + 16, true);
    int high[3], low[3];
    BoxEndpoints(texels, used, high, low);
    uint16_t c0 = To565(high[0], high[1], high[2]);
    uint16_t c1 = To565(low[0], low[1], low[2]);
    // The swap comes before the palette is built, so the indices refer to the endpoints in their
    // stored order.
    if (c0 < c1)
        std::swap(c0, c1);
    uint32_t bits = 0;
    // With equal endpoints all four palette entries are the same colour, and index 0 serves every
    // texel.
    if (c0 != c1) {
        int palette[4][3];
        ColorPalette(c0, c1, palette);
        for (int i = 0; i < 16; ++i) {
            int best = 0, bestError = 1 << 30;
            for (int code = 0; code < 4; ++code) {
                int error = 0;
                for (int c = 0; c < 3; ++c) {
                    int d = palette[code][c] - texels[i * 4 + c];
                    error += d * d;
                }
                if (error < bestError) {
                    bestError = error;
                    best = code;
                }
            }
            bits |= uint32_t(best) << (2 * i);
        }
    }
    block[0] = uint8_t(c0);
    block[1] = uint8_t(c0 >> 8);
    block[2] = uint8_t(c1);
    block[3] = uint8_t(c1 >> 8);
    for (int i = 0; i < 4; ++i)
        block[4 + i] = uint8_t(bits >> (8 * i));
}

} // namespace

void EncodeDxt5Block(const uint8_t texels[64], uint8_t block[16])
{
    EncodeAlphaBlock(texels, block);
    EncodeColorBlock(texels, block + 8);
}

std::vector<uint8_t> EncodeDxt5(const ContentImage& image)
{
    int across = std::max(1, (image.Width + 3) / 4);
    int down = std::max(1, (image.Height + 3) / 4);
    std::vector<uint8_t> out(size_t(across) * size_t(down) * 16);
    uint8_t texels[64];
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            for (int i = 0; i < 16; ++i) {
                // Clamping to the last column and row fills the padding with edge texels, so the
                // block's endpoints are not pulled towards a foreign colour. In a 5-wide image,
                // the second block reads column 4 four times.
                int x = std::min(image.Width - 1, bx * 4 + i % 4);
                int y = std::min(image.Height - 1, by * 4 + i / 4);
                std::copy(image.At(x, y), image.At(x, y) + 4, texels + i * 4);
            }
            EncodeDxt5Block(texels, &out[(size_t(by) * size_t(across) + size_t(bx)) * 16]);
        }
    }
    return out;
}

// Reverses the packing: the first eight bytes carry the alpha endpoints and 48 index bits, the
// rest two colours and 32 index bits, with texel 0 in the lowest bits of each.
void DecodeDxt5Block(const uint8_t block[16], uint8_t texels[64])
{
    int alphas[8];
    AlphaPalette(block[0], block[1], alphas);
    uint64_t alphaBits = 0;
    for (int i = 0; i < 6; ++i)
        alphaBits |= uint64_t(block[2 + i]) << (8 * i);
    uint16_t c0 = uint16_t(block[8] | (block[9] << 8));
    uint16_t c1 = uint16_t(block[10] | (block[11] << 8));
    int colors[4][3];
    ColorPalette(c0, c1, colors);
    uint32_t colorBits = uint32_t(block[12]) | uint32_t(block[13]) << 8 | uint32_t(block[14]) << 16 |
                         uint32_t(block[15]) << 24;
    for (int i = 0; i < 16; ++i) {
        const int* rgb = colors[(colorBits >> (2 * i)) & 3];
        for (int c = 0; c < 3; ++c)
            texels[i * 4 + c] = uint8_t(rgb[c]);
        texels[i * 4 + 3] = uint8_t(alphas[(alphaBits >> (3 * i)) & 7]);
    }
}

// The caller must supply 16 bytes for each block, counting partial blocks as whole ones; the
// length is not checked. Texels decoded beyond the right or bottom edge are dropped.
ContentImage DecodeDxt5(const uint8_t* blocks, int width, int height)
{
    ContentImage image(width, height);
    int across = std::max(1, (width + 3) / 4);
    uint8_t texels[64];
    for (int by = 0; by * 4 < height; ++by) {
        for (int bx = 0; bx * 4 < width; ++bx) {
            DecodeDxt5Block(blocks + (size_t(by) * size_t(across) + size_t(bx)) * 16, texels);
            for (int i = 0; i < 16; ++i) {
                int x = bx * 4 + i % 4, y = by * 4 + i / 4;
                if (x < width && y < height)
                    std::copy(texels + i * 4, texels + i * 4 + 4, image.At(x, y));
            }
        }
    }
    return image;
}
