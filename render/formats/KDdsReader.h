#pragma once
// The DDS reader: a DirectDraw Surface file in memory taken apart into what the
// texture creation uploads - the pixel format, the size, and for each face (one,
// or six for a cube map, in the order the file stores them: +X, -X, +Y, -Y, +Z,
// -Z) the byte range of every mip level, largest first. Nothing is copied: the
// ranges point into the caller's buffer.
//
// Accepted: DXT1 to DXT5 blocks (DXT2 and DXT4, the premultiplied variants, are
// described as DXT3 and DXT5) and 24- or 32-bit uncompressed RGB stored blue,
// green, red in memory. Uncompressed textures are created without alpha: a
// 32-bit file's fourth byte is ignored and alpha reads as 1, so pictures that
// need alpha are DXT5. Everything else is rejected with an error text, as is a
// file whose levels do not all lie inside it. A file is never read past its end.
//
// Levels: the header's mip count when its flags say it has one (a count of 0
// means 1), clipped to the length of a full chain down to 1 x 1; without the
// flag, one level. A level of w x h pixels holds ceil(w/4) x ceil(h/4) blocks in
// the block formats, or w x h pixels packed without row padding; each level
// halves the one before, not below 1. A cube face is square with the header's
// width as its edge.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class KDdsFormat { Dxt1, Dxt3, Dxt5, Rgb24, Rgb32 };

// The largest edge accepted: larger textures cannot be created on the target
// device, and the bound keeps every size computation far from overflow.
constexpr int KDdsMaxSide = 16384;

struct KDdsLevel {
    int Width = 0;  // pixels
    int Height = 0; // pixels
    size_t Offset = 0; // from the start of the file's bytes
    size_t Size = 0;
};

struct KDdsFace {
    std::vector<KDdsLevel> Levels;
};

struct KDdsImage {
    KDdsFormat Format = KDdsFormat::Rgb32;
    uint32_t FourCC = 0; // as the file names it ("DXT2" stays "DXT2"); 0 for RGB
    int Width = 0;
    int Height = 0;
    int LevelCount = 0;
    bool Cube = false;
    std::vector<KDdsFace> Faces;
};

// Describes the file in data[0, size). On failure image is left empty and error
// says why.
bool KReadDds(const uint8_t* data, size_t size, KDdsImage& image, std::string& error);

// Checks a DDS file from its first bytes, before the whole of it is read: the
// pixel format and size as KReadDds checks them, and a file of fileBytes far
// longer than the levels its header describes (a junk tail would be read
// whole for nothing). headSize is at least KDdsHeaderBytes for a real file.
constexpr size_t KDdsHeaderBytes = 128;
constexpr uint64_t KDdsMaxTrailingBytes = uint64_t(1) << 20;
bool KCheckDdsHeader(const uint8_t* head, size_t headSize, uint64_t fileBytes, std::string& error);

bool KDdsIsCompressed(KDdsFormat format);

// One level of one face as width x height RGBA pixels, rows top-down: block
// formats decoded in software, uncompressed pixels reordered with alpha 255.
// data and size must be the buffer the image was read from.
bool KDecodeDdsLevel(const KDdsImage& image, const uint8_t* data, size_t size, int face, int level,
                     std::vector<uint8_t>& rgba);
