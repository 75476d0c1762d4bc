/*
 * Keeps an image in memory laid out like BMP pixel data: rows bottom-up, each padded to a multiple
 * of four bytes. Create sets the sizes that the other methods rely on, Load brings a parsed file
 * into this layout, and Encode writes it out without rearranging. Pixel access counts y from the
 * top and converts through PixelIndex.
 */
#include "render/formats/KBitmap.h"

#include "platform/KPlatformAtomicFile.h"
#include "platform/KPlatformFiles.h"
#include "render/formats/KBmpReader.h"
#include "base/KByteWriter.h"

#include <cstring>

namespace {

constexpr uint16_t kBitmapType = 19778; // "BM" as a little-endian word
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr int kPaletteSize = 256;

// Assembles the value byte by byte, so the pointer needs no alignment and the host's byte order
// doesn't matter.
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

bool KBitmap::Create(int width, int height, int bytesPerPixel, int bitsPerPixel)
{
    // Releasing first means a refused size leaves an empty bitmap, not the old image.
    Release();
    bool depthOk = (bytesPerPixel == 1 || bytesPerPixel == 3 || bytesPerPixel == 4) && bitsPerPixel == 8 * bytesPerPixel;
    if (!depthOk || width < 1 || height < 1 || width > KBitmapMaxSide || height > KBitmapMaxSide)
        return false;
    Width = width;
    Height = height;
    BytesPerPixel = bytesPerPixel;
    // Rounds the row up to four bytes: 5 pixels of 3 bytes are 15, stored as 16.
    RowSize = (width * bytesPerPixel + 3) / 4 * 4;
    if (bytesPerPixel == 1)
        Palette.assign(kPaletteSize, 0);
    Bits.assign(static_cast<size_t>(RowSize) * static_cast<size_t>(height), 0);
    return true;
}

bool KBitmap::Load(const uint8_t* data, size_t size, std::string& error)
{
    Release();
    KBmpImage image;
    if (!KReadBmp(data, size, image, error))
        return false;
    if (!Create(image.Width, image.Height, image.BytesPerPixel, image.BitCount)) {
        error = "BMP size not supported";
        return false;
    }
    // Create filled the palette with zeros, so entries the file doesn't supply stay 0.
    for (int i = 0; i < image.PaletteCount; ++i)
        Palette[static_cast<size_t>(i)] = ReadU32(data + image.PaletteOffset + 4 * static_cast<size_t>(i));
    // The reader checked that every row lies inside the file.
    for (int row = 0; row < Height; ++row) {
        // A top-down file is flipped on the way in: with a height of 4, its first row goes to
        // stored row 3.
        int stored = image.TopDown ? Height - row - 1 : row;
        std::memcpy(&Bits[static_cast<size_t>(stored) * RowSize],
                    data + image.PixelOffset + static_cast<size_t>(row) * image.RowSize, static_cast<size_t>(RowSize));
    }
    return true;
}

void KBitmap::Encode(std::vector<uint8_t>& bytes) const
{
    bytes.clear();
    if (IsEmpty())
        return;
    uint32_t paletteBytes = static_cast<uint32_t>(Palette.size()) * 4;
    uint32_t imageSize = static_cast<uint32_t>(Bits.size());
    // With a 256-entry palette this is 14 + 40 + 1024 = 1078; without one it is 54.
    uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + paletteBytes;
    bytes.reserve(pixelOffset + imageSize);
    KByteWriter out(bytes);
    out.U16(kBitmapType);
    out.U32(pixelOffset + imageSize);
    out.U16(0);
    out.U16(0);
    out.U32(pixelOffset);
    out.U32(kInfoHeaderSize);
    out.I32(Width);
    // A positive height declares bottom-up rows, which is how Bits already stores them.
    out.I32(Height);
    out.U16(1);
    out.U16(static_cast<uint16_t>(8 * BytesPerPixel));
    out.U32(0); // no compression
    out.U32(imageSize);
    out.I32(0);
    out.I32(0);
    // Zero colours used stands for the full table of the bit depth, which fits the 256 entries
    // written below.
    out.U32(0);
    out.U32(0);
    for (uint32_t entry : Palette)
        out.U32(entry);
    out.Append(Bits.data(), Bits.size());
}

bool KBitmap::Save(const std::string& path) const
{
    if (IsEmpty())
        return false;
    std::vector<uint8_t> bytes;
    Encode(bytes);
    return KPlatform::WriteFileAtomic(path, bytes.data(), bytes.size(), false) == KPlatform::KWriteResult::Written;
}

void KBitmap::Release()
{
    Width = 0;
    Height = 0;
    BytesPerPixel = 0;
    RowSize = 0;
    Palette.clear();
    Bits.clear();
}

// Does no range check; callers do that first. With height 4, row size 16 and 3 bytes per pixel, x
// 2 and y 1 give 2 * 16 + 6 = 38.
size_t KBitmap::PixelIndex(int x, int y) const
{
    return static_cast<size_t>(Height - y - 1) * static_cast<size_t>(RowSize) +
           static_cast<size_t>(x) * static_cast<size_t>(BytesPerPixel);
}

uint32_t KBitmap::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width || y >= Height)
        return 0;
    const uint8_t* p = &Bits[PixelIndex(x, y)];
    switch (BytesPerPixel) {
    case 4:
        return ReadU32(p);
    case 3:
        return p[0] | (p[1] << 8) | (p[2] << 16) | 0xFF000000u;
    default:
        // The palette's top byte is replaced by full alpha, as for 3-byte pixels; only 4-byte
        // pixels return their stored alpha.
        if (!Palette.empty())
            return (Palette[p[0] % Palette.size()] & 0x00FFFFFFu) | 0xFF000000u;
        return p[0] | (p[0] << 8) | (p[0] << 16) | 0xFF000000u;
    }
}

void KBitmap::SetPixel(int y, int x, uint32_t value)
{
    if (x < 0 || y < 0 || x >= Width || y >= Height)
        return;
    uint8_t* p = &Bits[PixelIndex(x, y)];
    if (BytesPerPixel == 1) {
        // The palette index is taken from bits 16 to 23: 0x00123456 stores 0x12.
        p[0] = static_cast<uint8_t>(value >> 16);
        return;
    }
    // Writes the low byte first, the order GetPixel reads; a 3-byte pixel drops the top byte.
    for (int i = 0; i < BytesPerPixel; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

void KBitmap::SetPaletteEntry(int index, uint32_t value)
{
    // The palette is empty at other depths, so the call then does nothing.
    if (index >= 0 && index < static_cast<int>(Palette.size()))
        Palette[static_cast<size_t>(index)] = value;
}
