#pragma once
// DdsWriter: DirectDraw Surface files for the engine's texture reader.
//
// The 128-byte header is written field by field, little-endian: the "DDS "
// magic, the surface description (size 124, flags, height, width, pitch for
// uncompressed data or linear size of the top level for compressed data, mip
// count), the pixel format (FourCC "DXT5", or RGB bit count and masks) and the
// caps (texture, plus complex and mipmap when there is more than one level).
// Level data follow from the largest level down, rows from the top.
//
// Pick the format by what the texture needs: the engine reads uncompressed
// files as X8R8G8B8, so only DXT5 keeps an alpha channel.
#include "tools/ContentImage.h"

#include <cstdint>
#include <string>
#include <vector>

enum class DdsFormat {
    Dxt5,     // 4x4 blocks of 16 bytes
    A8R8G8B8, // 32 bits a texel: blue, green, red, alpha in memory
    R8G8B8,   // 24 bits a texel: blue, green, red in memory
};

namespace DdsFlags {
constexpr uint32_t Caps = 0x1, Height = 0x2, Width = 0x4, Pitch = 0x8, PixelFormat = 0x1000,
                   MipMapCount = 0x20000, LinearSize = 0x80000;
constexpr uint32_t AlphaPixels = 0x1, FourCC = 0x4, Rgb = 0x40;
constexpr uint32_t CapsComplex = 0x8, CapsTexture = 0x1000, CapsMipMap = 0x400000;
constexpr uint32_t Caps2CubeMap = 0x200, Caps2AllFaces = 0xFC00;
} // namespace DdsFlags

constexpr size_t DdsHeaderSize = 128; // magic included

// The file's bytes for the levels (largest first, each the previous one
// halved, not below 1); false with the reason when the levels do not chain.
bool WriteDds(const std::vector<ContentImage>& levels, DdsFormat format, std::vector<uint8_t>& bytes,
              std::string& error);
// A cube map: six faces in the order +X, -X, +Y, -Y, +Z, -Z, each square,
// all of one size and with the same levels, written face after face.
bool WriteDdsCube(const std::vector<ContentImage> (&faces)[6], DdsFormat format, std::vector<uint8_t>& bytes,
                  std::string& error);
// Bytes one level of that size takes in the file.
size_t DdsLevelSize(DdsFormat format, int width, int height);
