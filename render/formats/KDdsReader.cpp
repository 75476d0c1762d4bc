/*
 * Describes a DDS file as a pixel format, a size and a byte range for each mip level of each face,
 * and decodes single levels to RGBA on request. KReadDds and KCheckDdsHeader share the header,
 * format and size steps; the first then walks the level ranges through the whole buffer, while the
 * second adds up their sizes from the header alone. Both build a local description, and KReadDds
 * hands it over after every step has succeeded. KDecodeDdsLevel later takes that description with
 * the same buffer, checks the range again and passes block formats to the DXT decoder.
 */
#include "render/formats/KDdsReader.h"

#include "base/KText.h"
#include "base/KByteReader.h"
#include "render/formats/KDxtDecoder.h"

namespace {

constexpr size_t kMagicAndHeaderSize = 4 + 124;
constexpr uint32_t kFlagMipMapCount = 0x20000; // DDSD_MIPMAPCOUNT
constexpr uint32_t kCaps2CubeMap = 0x200;      // DDSCAPS2_CUBEMAP
constexpr uint32_t kPixelFourCC = 0x4;         // DDPF_FOURCC
constexpr uint32_t kPixelRgb = 0x40;           // DDPF_RGB
constexpr int kCubeFaceCount = 6;

// The first character lands in the lowest byte, matching a code read from the file as a
// little-endian number. Going through uint8_t keeps a negative char from spreading its sign into
// the higher bytes. Being constexpr lets the result serve as a case label.
constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// Header fields as stored, unchecked. Sizes and counts stay unsigned here and become int once
// ReadSize has bounded them.
struct KDdsHeader {
    uint32_t Flags = 0;
    uint32_t Height = 0;
    uint32_t Width = 0;
    uint32_t MipMapCount = 0;
    uint32_t PixelFlags = 0;
    uint32_t FourCC = 0;
    uint32_t RgbBitCount = 0;
    uint32_t RedMask = 0;
    uint32_t GreenMask = 0;
    uint32_t BlueMask = 0;
    uint32_t Caps2 = 0;
};

// The magic and the header's size field are not checked: the fields below are
// what decides how the file is read, and each of them is checked instead.
bool ReadHeader(KByteReader& reader, KDdsHeader& header)
{
    reader.Skip(4); // magic
    reader.Skip(4); // header size
    header.Flags = reader.U32();
    header.Height = reader.U32();
    header.Width = reader.U32();
    reader.Skip(4 + 4); // pitch or linear size, depth
    header.MipMapCount = reader.U32();
    reader.Skip(11 * 4 + 4); // reserved, pixel format size
    header.PixelFlags = reader.U32();
    header.FourCC = reader.U32();
    header.RgbBitCount = reader.U32();
    header.RedMask = reader.U32();
    header.GreenMask = reader.U32();
    header.BlueMask = reader.U32();
    reader.Skip(4 + 4); // alpha mask, caps
    header.Caps2 = reader.U32();
    // This skip completes the 128 bytes of magic and header. ReadLevels depends on that, since it
    // takes the reader's position as the offset of the first level.
    reader.Skip(4 + 4 + 4); // caps3, caps4, reserved
    return reader.Ok();
}

std::string FourCCText(uint32_t code)
{
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) {
        char c = static_cast<char>((code >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

bool ReadBlockFormat(const KDdsHeader& header, KDdsImage& image, std::string& error)
{
    switch (header.FourCC) {
    case MakeFourCC('D', 'X', 'T', '1'):
        image.Format = KDdsFormat::Dxt1;
        break;
    case MakeFourCC('D', 'X', 'T', '2'):
    case MakeFourCC('D', 'X', 'T', '3'):
        image.Format = KDdsFormat::Dxt3;
        break;
    case MakeFourCC('D', 'X', 'T', '4'):
    case MakeFourCC('D', 'X', 'T', '5'):
        image.Format = KDdsFormat::Dxt5;
        break;
    default:
        error = "unsupported DDS compression \"" + FourCCText(header.FourCC) + "\" (only DXT1 to DXT5)";
        return false;
    }
    // Keeps the file's own code, since Format alone no longer tells DXT2 from DXT3 or DXT4 from
    // DXT5.
    image.FourCC = header.FourCC;
    return true;
}

// The pixels are uploaded as blue, green, red bytes; masks that say another
// order would come out with their channels swapped, so they are refused.
bool ReadRgbFormat(const KDdsHeader& header, KDdsImage& image, std::string& error)
{
    if (header.RgbBitCount != 24 && header.RgbBitCount != 32) {
        error = KFormatString("unsupported DDS RGB bit count %u (only 24 or 32)", header.RgbBitCount);
        return false;
    }
    // Masks that are all zero count as not given, and the blue, green, red order is assumed. If
    // even one is set, all three must match.
    bool masksGiven = header.RedMask != 0 || header.GreenMask != 0 || header.BlueMask != 0;
    if (masksGiven && (header.RedMask != 0x00FF0000u || header.GreenMask != 0x0000FF00u || header.BlueMask != 0x000000FFu)) {
        error = KFormatString("unsupported DDS channel masks %08X %08X %08X (only blue, green, red bytes)",
                              header.RedMask, header.GreenMask, header.BlueMask);
        return false;
    }
    image.Format = header.RgbBitCount == 24 ? KDdsFormat::Rgb24 : KDdsFormat::Rgb32;
    image.FourCC = 0;
    return true;
}

// The compressed flag is tested first, so a header with both flags set is read as a block format
// and its RGB masks are ignored.
bool ReadPixelFormat(const KDdsHeader& header, KDdsImage& image, std::string& error)
{
    if (header.PixelFlags & kPixelFourCC)
        return ReadBlockFormat(header, image, error);
    if (header.PixelFlags & kPixelRgb)
        return ReadRgbFormat(header, image, error);
    error = "unsupported DDS pixel format (neither compressed nor RGB)";
    return false;
}

// Counts the levels from the longer side down to 1, halving with truncation: 256 x 64 gives 9, and
// a side of 5 goes 5, 2, 1 and gives 3.
int FullChainLength(int width, int height)
{
    int side = width > height ? width : height;
    int length = 1;
    while (side > 1) {
        side /= 2;
        ++length;
    }
    return length;
}

bool ReadSize(const KDdsHeader& header, KDdsImage& image, std::string& error)
{
    image.Cube = (header.Caps2 & kCaps2CubeMap) != 0;
    // A cube map's stored height is ignored, so even a header with differing sides yields square
    // faces.
    uint32_t height = image.Cube ? header.Width : header.Height;
    // The bounds are tested on the unsigned values, before the casts to int below, so a huge
    // stored size is refused instead of turning negative.
    if (header.Width < 1 || height < 1 || header.Width > KDdsMaxSide || height > KDdsMaxSide) {
        error = KFormatString("DDS size %u x %u is outside 1 to %d", header.Width, height, KDdsMaxSide);
        return false;
    }
    image.Width = static_cast<int>(header.Width);
    image.Height = static_cast<int>(height);
    int levels = 1;
    if ((header.Flags & kFlagMipMapCount) && header.MipMapCount > 1) {
        int full = FullChainLength(image.Width, image.Height);
        // Compared as unsigned for the same reason: a count above the int range is clipped to the
        // full chain. A 4 x 4 picture that claims 10 levels gets 3.
        levels = header.MipMapCount < static_cast<uint32_t>(full) ? static_cast<int>(header.MipMapCount) : full;
    }
    image.LevelCount = levels;
    return true;
}

// Used by both the level walk and the header check, so the two agree on how many bytes a level
// takes. At the largest side a 32-bit level is 16384 x 16384 x 4 bytes, or 2^30, which still fits
// 32-bit arithmetic.
size_t LevelSize(KDdsFormat format, int width, int height)
{
    switch (format) {
    case KDdsFormat::Dxt1:
        return KDxtLevelSize(KDxtFormat::Dxt1, width, height);
    case KDdsFormat::Dxt3:
        return KDxtLevelSize(KDxtFormat::Dxt3, width, height);
    case KDdsFormat::Dxt5:
        return KDxtLevelSize(KDxtFormat::Dxt5, width, height);
    case KDdsFormat::Rgb24:
        return static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    case KDdsFormat::Rgb32:
        return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    }
    return 0;
}

// Follows the storage order: the whole mip chain of one face, then the next face. Offsets come
// from the reader's position, so levels are taken as adjacent with no gaps. A failure part way
// leaves some ranges filled in; KReadDds drops them with its local description.
bool ReadLevels(KByteReader& reader, KDdsImage& image, std::string& error)
{
    int faceCount = image.Cube ? kCubeFaceCount : 1;
    image.Faces.resize(static_cast<size_t>(faceCount));
    for (int face = 0; face < faceCount; ++face) {
        int width = image.Width;
        int height = image.Height;
        for (int level = 0; level < image.LevelCount; ++level) {
            KDdsLevel range;
            range.Width = width;
            range.Height = height;
            range.Offset = reader.Position();
            range.Size = LevelSize(image.Format, width, height);
            if (!reader.Skip(range.Size)) {
                error = KFormatString("DDS file ends inside face %d level %d (%zu bytes needed, %zu left)", face,
                                      level, range.Size, reader.Remaining());
                return false;
            }
            image.Faces[static_cast<size_t>(face)].Levels.push_back(range);
            // Each side stops at 1 separately, so 8 x 2 continues as 4 x 1, 2 x 1 and 1 x 1.
            width = width > 1 ? width / 2 : 1;
            height = height > 1 ? height / 2 : 1;
        }
    }
    return true;
}

} // namespace

// Works from the header bytes and the file's length, so it can reject an oversized file but does
// not report one that is too short for its levels; KReadDds finds that when it walks them.
bool KCheckDdsHeader(const uint8_t* head, size_t headSize, uint64_t fileBytes, std::string& error)
{
    KByteReader reader(head, headSize);
    KDdsHeader header;
    if (!ReadHeader(reader, header) || fileBytes < kMagicAndHeaderSize) {
        error = KFormatString("DDS file too short for its header (%llu of %zu bytes)",
                              static_cast<unsigned long long>(fileBytes), kMagicAndHeaderSize);
        return false;
    }
    KDdsImage described;
    if (!ReadPixelFormat(header, described, error) || !ReadSize(header, described, error))
        return false;
    // Summed in 64 bits because six faces of full 32-bit chains at the largest side come to more
    // than 8 x 10^9 bytes.
    uint64_t levels = 0;
    int width = described.Width, height = described.Height;
    for (int level = 0; level < described.LevelCount; ++level) {
        levels += LevelSize(described.Format, width, height);
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    // Faces are equal in size, so one chain is multiplied. A 4 x 4 DXT1 cube has 3 levels of 8
    // bytes, 24 per face and 144 in all; with the header that describes 272 bytes, and up to
    // 1048576 more are tolerated.
    levels *= described.Cube ? kCubeFaceCount : 1;
    const uint64_t describedBytes = kMagicAndHeaderSize + levels;
    if (fileBytes > describedBytes + KDdsMaxTrailingBytes) {
        error = KFormatString("DDS file is %llu bytes, more than %llu beyond the %llu bytes its header describes",
                              static_cast<unsigned long long>(fileBytes),
                              static_cast<unsigned long long>(KDdsMaxTrailingBytes),
                              static_cast<unsigned long long>(describedBytes));
        return false;
    }
    return true;
}

bool KDdsIsCompressed(KDdsFormat format) { return format != KDdsFormat::Rgb24 && format != KDdsFormat::Rgb32; }

bool KReadDds(const uint8_t* data, size_t size, KDdsImage& image, std::string& error)
{
    image = KDdsImage();
    KByteReader reader(data, size);
    KDdsHeader header;
    if (!ReadHeader(reader, header)) {
        error = KFormatString("DDS file too short for its header (%zu of %zu bytes)", size, kMagicAndHeaderSize);
        return false;
    }
    KDdsImage described;
    if (!ReadPixelFormat(header, described, error) || !ReadSize(header, described, error) ||
        !ReadLevels(reader, described, error))
        return false;
    image = std::move(described);
    return true;
}

namespace {

// Swaps blue and red into RGBA order. The step between pixels is bytesPerPixel with no row
// padding, matching LevelSize, and the fourth byte of a 32-bit pixel is passed over.
void DecodeUncompressed(const uint8_t* pixels, int width, int height, int bytesPerPixel, std::vector<uint8_t>& rgba)
{
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    rgba.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* bgr = pixels + i * static_cast<size_t>(bytesPerPixel);
        rgba[4 * i + 0] = bgr[2];
        rgba[4 * i + 1] = bgr[1];
        rgba[4 * i + 2] = bgr[0];
        rgba[4 * i + 3] = 255;
    }
}

} // namespace

bool KDecodeDdsLevel(const KDdsImage& image, const uint8_t* data, size_t size, int face, int level,
                     std::vector<uint8_t>& rgba)
{
    // Cleared before any check, so a bad face, level or range leaves an empty result.
    rgba.clear();
    if (face < 0 || face >= static_cast<int>(image.Faces.size()))
        return false;
    const std::vector<KDdsLevel>& levels = image.Faces[static_cast<size_t>(face)].Levels;
    if (level < 0 || level >= static_cast<int>(levels.size()))
        return false;
    const KDdsLevel& range = levels[static_cast<size_t>(level)];
    // The offset is tested first, so size - range.Offset cannot wrap. This guards against a buffer
    // shorter than the one described.
    if (range.Offset > size || range.Size > size - range.Offset)
        return false;
    const uint8_t* bytes = data + range.Offset;
    switch (image.Format) {
    case KDdsFormat::Dxt1:
        return KDecodeDxtLevel(KDxtFormat::Dxt1, bytes, range.Size, range.Width, range.Height, rgba);
    case KDdsFormat::Dxt3:
        return KDecodeDxtLevel(KDxtFormat::Dxt3, bytes, range.Size, range.Width, range.Height, rgba);
    case KDdsFormat::Dxt5:
        return KDecodeDxtLevel(KDxtFormat::Dxt5, bytes, range.Size, range.Width, range.Height, rgba);
    case KDdsFormat::Rgb24:
        DecodeUncompressed(bytes, range.Width, range.Height, 3, rgba);
        return true;
    case KDdsFormat::Rgb32:
        DecodeUncompressed(bytes, range.Width, range.Height, 4, rgba);
        return true;
    }
    return false;
}
