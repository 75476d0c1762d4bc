#pragma once
// ContentImage: a picture the content tool paints before it is written to a
// texture file. Pixels are 8-bit red, green, blue, alpha, rows from the top,
// straight (not premultiplied) alpha, as the texture files store them.
#include <cstddef>
#include <cstdint>
#include <vector>

struct ContentImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels; // Width * Height * 4 bytes: r, g, b, a

    ContentImage() = default;
    ContentImage(int width, int height, uint32_t rgba = 0);

    uint8_t* At(int x, int y) { return &Pixels[(size_t(y) * size_t(Width) + size_t(x)) * 4]; }
    const uint8_t* At(int x, int y) const { return &Pixels[(size_t(y) * size_t(Width) + size_t(x)) * 4]; }
};

// The next smaller mip level: each side halved (not below 1), every texel the
// alpha-weighted mean of the 2x2 texels it covers, so colour from transparent
// texels does not bleed into the edges of shapes.
ContentImage HalveImage(const ContentImage& image);
// The image followed by its smaller levels down to 1x1.
std::vector<ContentImage> BuildMipChain(const ContentImage& image);
