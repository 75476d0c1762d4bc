#pragma once
// render/formats/: the file formats of pictures, meshes and fonts, and
// nothing that touches the GPU. Readers take bytes (DDS, BMP, ".m3d", ".uv")
// and hand back plain records - a KBitmap, a KMeshData, KFontMetrics, decoded
// DXT blocks - that render/resources/ turns into device objects; the writer
// side makes the numbered screenshot files. Every reader treats its input as
// hostile content a mod can replace: counts and offsets are checked against
// the bytes really there, and a refusal is a result plus a console line.
//
// KBitmap: a picture in memory in the layout of a BMP file - rows bottom-up,
// each padded to a multiple of 4 bytes, 1, 3 or 4 bytes per pixel (1 byte
// indexes a 256-entry palette). Textures and the splash screen are read into
// one; screenshots are written from one as 24-bit BMP files.
//
// Coordinates: GetPixel and SetPixel take y = 0 as the top row and turn it into
// the stored row (height - y - 1); outside the bitmap a get gives zero and a
// set does nothing. Pixel values are 32-bit with blue in bits 0-7, green 8-15,
// red 16-23 and alpha 24-31, the bytes blue, green, red, alpha in memory.
// Note the argument order: GetPixel(x, y) but SetPixel(y, x, value), as every
// caller of this class writes them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class KBitmap {
public:
    // bitsPerPixel must be 8 x bytesPerPixel, and bytesPerPixel 1, 3 or 4; the
    // pixels start zeroed (and the palette, for 1 byte per pixel).
    bool Create(int width, int height, int bytesPerPixel, int bitsPerPixel);
    // A BMP file's bytes (see KBmpReader.h for what is accepted). On failure the
    // bitmap is left empty and error says why.
    bool Load(const uint8_t* data, size_t size, std::string& error);
    // A plain file, written whole or not at all; the path is an engine path.
    bool Save(const std::string& path) const;
    // The file Save writes: headers field by field, palette, pixel rows.
    void Encode(std::vector<uint8_t>& bytes) const;
    void Release();

    uint32_t GetPixel(int x, int y) const;
    void SetPixel(int y, int x, uint32_t value);

    bool IsEmpty() const { return Bits.empty(); }
    int GetWidth() const { return Width; }
    int GetHeight() const { return Height; }
    int GetBytesPerPixel() const { return BytesPerPixel; }
    int GetRowSize() const { return RowSize; }
    int GetPaletteSize() const { return static_cast<int>(Palette.size()); }
    // Palette entries: blue, green, red, unused from the low byte up.
    const std::vector<uint32_t>& GetPalette() const { return Palette; }
    void SetPaletteEntry(int index, uint32_t value);
    // Rows bottom-up, RowSize bytes each.
    const std::vector<uint8_t>& GetBits() const { return Bits; }

private:
    size_t PixelIndex(int x, int y) const;

    int Width = 0;
    int Height = 0;
    int BytesPerPixel = 0;
    int RowSize = 0;
    std::vector<uint32_t> Palette;
    std::vector<uint8_t> Bits;
};
