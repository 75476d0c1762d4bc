/*
 * Fills pictures with a colour and shrinks them: BuildMipChain calls HalveImage on its own last
 * result until both sides are 1.
 */
#include "tools/ContentImage.h"

#include <algorithm>

// The colour is packed with red in the top byte: 0xFF8000FF is red 255, green 128, blue 0, alpha
// 255.
ContentImage::ContentImage(int width, int height, uint32_t rgba)
    : Width(width), Height(height), Pixels(size_t(width) * size_t(height) * 4)
{
    for (size_t i = 0; i < Pixels.size(); i += 4) {
        Pixels[i + 0] = uint8_t(rgba >> 24);
        Pixels[i + 1] = uint8_t(rgba >> 16);
        Pixels[i + 2] = uint8_t(rgba >> 8);
        Pixels[i + 3] = uint8_t(rgba);
    }
}

ContentImage HalveImage(const ContentImage& image)
{
    ContentImage half(std::max(1, image.Width / 2), std::max(1, image.Height / 2));
    for (int y = 0; y < half.Height; ++y) {
        for (int x = 0; x < half.Width; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            uint32_t alphaSum = 0;
            uint32_t samples = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    // The clamp matters when a side is already 1: its single texel is then sampled
                    // twice.
                    int sx = std::min(image.Width - 1, x * 2 + dx);
                    int sy = std::min(image.Height - 1, y * 2 + dy);
                    const uint8_t* p = image.At(sx, sy);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += uint32_t(p[c]) * p[3];
                    sum[3] += p[3];
                    alphaSum += p[3];
                    ++samples;
                }
            }
            uint8_t* out = half.At(x, y);
            // Adding half the divisor rounds to nearest. One opaque texel of red 200 among three
            // clear ones gives (51000 + 127) / 255 = 200, with alpha (255 + 2) / 4 = 64. Four
            // clear texels would divide by zero, so they give black.
            for (int c = 0; c < 3; ++c)
                out[c] = alphaSum ? uint8_t((sum[c] + alphaSum / 2) / alphaSum) : 0;
            out[3] = uint8_t((sum[3] + samples / 2) / samples);
        }
    }
    return half;
}

std::vector<ContentImage> BuildMipChain(const ContentImage& image)
{
    std::vector<ContentImage> levels{image};
    while (levels.back().Width > 1 || levels.back().Height > 1)
        levels.push_back(HalveImage(levels.back()));
    return levels;
}
