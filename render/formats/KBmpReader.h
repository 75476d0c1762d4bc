#pragma once
// The BMP reader: a Windows bitmap file in memory checked and described, for
// KBitmap to copy from. The engine writes 24-bit, bottom-up, uncompressed files
// (screenshots, the splash picture, textures); the reader also takes 8-bit
// files with a palette and 32-bit files.
//
// The layout it accepts is the plain one: the 14-byte file header, the 40-byte
// information header, the palette (8-bit files only), then the pixel rows, each
// padded to a multiple of 4 bytes. The pixels are read straight after the
// headers and palette; a file whose pixel offset says they lie elsewhere (a
// longer header, a gap) is refused rather than read shifted. Compressed files,
// other bit counts, and files too short for the rows their header promises are
// refused with an error text. Rows may be stored top-down (negative height).
#include <cstddef>
#include <cstdint>
#include <string>

// The largest edge accepted, far above any screen or texture the engine makes;
// it keeps row and image sizes well inside 32-bit arithmetic for KBitmap.
constexpr int KBitmapMaxSide = 32768;

struct KBmpImage {
    int Width = 0;
    int Height = 0; // always positive
    bool TopDown = false;
    int BitCount = 0;      // 8, 24 or 32
    int BytesPerPixel = 0; // 1, 3 or 4
    size_t RowSize = 0;    // bytes per stored row, padding included
    int PaletteCount = 0;  // entries in the file (8-bit files only)
    size_t PaletteOffset = 0;
    size_t PixelOffset = 0;
};

// Describes the file in data[0, size); on failure error says why.
bool KReadBmp(const uint8_t* data, size_t size, KBmpImage& image, std::string& error);
