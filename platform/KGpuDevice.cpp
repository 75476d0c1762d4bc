/*
 * Answers questions about texture sizes and arguments by arithmetic alone, and recognises software
 * renderers by name. The argument check leans on the two functions before it: the byte count tells
 * whether a format is known and how much data a level needs, and the chain length caps the number
 * of levels.
 */
#include "platform/KGpuDevice.h"

#include <algorithm>
#include <array>

bool KIsCpuRasteriser(std::string_view renderer)
{
    // Mesa's llvmpipe and softpipe, and SwiftShader; Mesa's swrast names itself
    // "Software Rasterizer".
    static constexpr std::array<std::string_view, 4> kNames = {"llvmpipe", "softpipe", "SwiftShader",
                                                               "Software Rasterizer"};
    for (std::string_view name : kNames)
        if (renderer.find(name) != std::string_view::npos)
            return true;
    return false;
}

size_t KGpuLevelBytes(KGpuTextureFormat format, int32_t width, int32_t height)
{
    const size_t pixels = size_t(width) * size_t(height);
    // Part blocks count as whole ones: a 5 x 5 Dxt1 level has 2 x 2 blocks, so 32 bytes.
    const size_t blocks = size_t((width + 3) / 4) * size_t((height + 3) / 4);
    switch (format) {
    case KGpuTextureFormat::Dxt1: return blocks * 8;
    case KGpuTextureFormat::Dxt3:
    case KGpuTextureFormat::Dxt5: return blocks * 16;
    case KGpuTextureFormat::Rgba16F: return pixels * 8;
    case KGpuTextureFormat::Rgba32F: return pixels * 16;
    case KGpuTextureFormat::R16F: return pixels * 2;
    case KGpuTextureFormat::Bgra8:
    case KGpuTextureFormat::Bgrx8: return pixels * 4;
    }
    return 0;
}

int32_t KGpuFullChainLength(int32_t width, int32_t height)
{
    int32_t levels = 1;
    // The longer side decides: 300 x 20 halves through 150, 75, 37, 18, 9, 4 and 2 to 1, nine
    // levels.
    for (int32_t side = std::max(width, height); side > 1; side >>= 1)
        ++levels;
    return levels;
}

bool KGpuTextureArgumentsUsable(KGpuTextureFormat format, int32_t width, int32_t height, bool cube,
                                const KGpuTextureLevel* levels, int32_t levelCount, int32_t maxSide)
{
    // Even a 1 x 1 level takes bytes in a known format, so zero here means an unknown one.
    if (KGpuLevelBytes(format, 1, 1) == 0 || !levels || width < 1 || height < 1 || width > maxSide ||
        height > maxSide || (cube && width != height))
        return false;
    if (levelCount < 1 || levelCount > KGpuFullChainLength(width, height))
        return false;
    const int32_t faces = cube ? 6 : 1;
    for (int32_t face = 0; face < faces; ++face) {
        for (int32_t level = 0; level < levelCount; ++level) {
            // Levels lie face by face: with three levels each, level 1 of face 2 is entry 7.
            const KGpuTextureLevel& given = levels[face * levelCount + level];
            const int32_t w = KGpuLevelSide(width, level), h = KGpuLevelSide(height, level);
            if (!given.Data || (given.Width != 0 && given.Width != w) || (given.Height != 0 && given.Height != h) ||
                given.Size < KGpuLevelBytes(format, w, h))
                return false;
        }
    }
    return true;
}
