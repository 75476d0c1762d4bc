/*
 * Turns ready-made mip levels into the bytes of a DDS file, for one texture or for a cube map.
 * Both writers first check the levels with LevelsChain, then append the header and then the texels
 * to the same byte vector. Nothing goes back to patch an earlier field, so the order of the Put
 * calls is the file layout. Sizes and counts in the header come from the levels themselves.
 */
#include "tools/DdsWriter.h"

#include "tools/DxtEncoder.h"

#include <algorithm>

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    // Shifting emits the lowest byte first whatever the host's byte order: 0x00FF0000 goes out as
    // 00 00 FF 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

uint32_t MakeFourCC(char a, char b, char c, char d)
{
    // The first letter lands in the lowest byte, so PutU32 writes the four letters in reading
    // order. Going through uint8_t keeps a negative char from filling the upper bits.
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

int BitsPerTexel(DdsFormat format) { return format == DdsFormat::R8G8B8 ? 24 : 32; }

void PutPixelFormat(std::vector<uint8_t>& out, DdsFormat format)
{
    using namespace DdsFlags;
    // The structure's own size. Both branches below must write eight 32-bit fields in total, or
    // the caps that follow shift out of place.
    PutU32(out, 32);
    if (format == DdsFormat::Dxt5) {
        PutU32(out, FourCC);
        PutU32(out, MakeFourCC('D', 'X', 'T', '5'));
        for (int i = 0; i < 5; ++i)
            PutU32(out, 0);
        return;
    }
    bool alpha = format == DdsFormat::A8R8G8B8;
    PutU32(out, Rgb | (alpha ? AlphaPixels : 0));
    PutU32(out, 0);
    PutU32(out, uint32_t(BitsPerTexel(format)));
    // Red, green and blue masks over a little-endian texel. Blue in the lowest bits means blue
    // comes first in memory, which is the order PutLevel writes.
    PutU32(out, 0x00FF0000);
    PutU32(out, 0x0000FF00);
    PutU32(out, 0x000000FF);
    PutU32(out, alpha ? 0xFF000000 : 0);
}

// The fields add up to DdsHeaderSize: 4 bytes of magic, 28 for the first seven values, 44
// reserved, 32 of pixel format and 20 of caps and reserve.
void PutHeader(std::vector<uint8_t>& out, DdsFormat format, int width, int height, size_t levels, bool cube)
{
    using namespace DdsFlags;
    bool compressed = format == DdsFormat::Dxt5;
    uint32_t flags = Caps | Height | Width | PixelFormat | (compressed ? LinearSize : Pitch);
    if (levels > 1)
        flags |= MipMapCount;
    // The pitch is rounded up to whole bytes but not to a multiple of four, matching the tightly
    // packed rows of PutLevel: 5 texels at 24 bits give (120 + 7) / 8 = 15.
    uint32_t pitchOrSize = compressed ? uint32_t(DdsLevelSize(format, width, height))
                                      : uint32_t((width * BitsPerTexel(format) + 7) / 8);
    for (char c : {'D', 'D', 'S', ' '})
        out.push_back(uint8_t(c));
    PutU32(out, 124);
    PutU32(out, flags);
    PutU32(out, uint32_t(height));
    PutU32(out, uint32_t(width));
    PutU32(out, pitchOrSize);
    PutU32(out, 0); // depth
    PutU32(out, uint32_t(levels));
    for (int i = 0; i < 11; ++i)
        PutU32(out, 0);
    PutPixelFormat(out, format);
    PutU32(out, CapsTexture | (levels > 1 ? CapsComplex | CapsMipMap : 0) | (cube ? CapsComplex : 0));
    PutU32(out, cube ? Caps2CubeMap | Caps2AllFaces : 0);
    for (int i = 0; i < 3; ++i) // caps3, caps4, reserved
        PutU32(out, 0);
}

void PutLevel(std::vector<uint8_t>& out, const ContentImage& image, DdsFormat format)
{
    if (format == DdsFormat::Dxt5) {
        std::vector<uint8_t> blocks = EncodeDxt5(image);
        out.insert(out.end(), blocks.begin(), blocks.end());
        return;
    }
    // Pixels hold r, g, b, a, so red and blue trade places on the way out. R8G8B8 drops the fourth
    // byte.
    for (size_t i = 0; i < image.Pixels.size(); i += 4) {
        const uint8_t* p = &image.Pixels[i];
        out.push_back(p[2]);
        out.push_back(p[1]);
        out.push_back(p[0]);
        if (format == DdsFormat::A8R8G8B8)
            out.push_back(p[3]);
    }
}

} // namespace

size_t DdsLevelSize(DdsFormat format, int width, int height)
{
    // A partly filled block still takes its full 16 bytes: a 5x3 level is 2 by 1 blocks, 32 bytes.
    if (format == DdsFormat::Dxt5)
        return size_t(std::max(1, (width + 3) / 4)) * size_t(std::max(1, (height + 3) / 4)) * 16;
    return size_t(width) * size_t(height) * size_t(BitsPerTexel(format) / 8);
}

static bool LevelsChain(const std::vector<ContentImage>& levels, std::string& error)
{
    if (levels.empty() || levels[0].Width < 1 || levels[0].Height < 1) {
        error = "a texture needs a level of at least 1x1";
        return false;
    }
    // An odd side rounds down and a side of 1 stays 1, as in 10x4, 5x2, 2x1, 1x1. The chain may
    // stop before 1x1.
    for (size_t i = 1; i < levels.size(); ++i) {
        if (levels[i].Width != std::max(1, levels[i - 1].Width / 2) ||
            levels[i].Height != std::max(1, levels[i - 1].Height / 2)) {
            error = "mip level " + std::to_string(i) + " is not half of the level before it";
            return false;
        }
    }
    return true;
}

bool WriteDds(const std::vector<ContentImage>& levels, DdsFormat format, std::vector<uint8_t>& bytes,
              std::string& error)
{
    bytes.clear();
    if (!LevelsChain(levels, error))
        return false;
    PutHeader(bytes, format, levels[0].Width, levels[0].Height, levels.size(), false);
    for (const ContentImage& level : levels)
        PutLevel(bytes, level, format);
    return true;
}

bool WriteDdsCube(const std::vector<ContentImage> (&faces)[6], DdsFormat format, std::vector<uint8_t>& bytes,
                  std::string& error)
{
    bytes.clear();
    // LevelsChain runs first, so levels[0] exists when it is compared. The first pass does the
    // same for faces[0], which all later passes read.
    for (const std::vector<ContentImage>& levels : faces) {
        if (!LevelsChain(levels, error))
            return false;
        if (levels.size() != faces[0].size() || levels[0].Width != faces[0][0].Width ||
            levels[0].Width != levels[0].Height || levels[0].Height != faces[0][0].Height) {
            error = "cube faces must be square and alike";
            return false;
        }
    }
    PutHeader(bytes, format, faces[0][0].Width, faces[0][0].Height, faces[0].size(), true);
    for (const std::vector<ContentImage>& levels : faces)
        for (const ContentImage& level : levels)
            PutLevel(bytes, level, format);
    return true;
}
