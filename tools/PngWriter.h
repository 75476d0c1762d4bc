#pragma once
// PngWriter: the desktop's icon files. 8-bit RGBA, no interlace, every row
// with filter type 0 (none), and the zlib stream made of stored (uncompressed)
// deflate blocks, so the tool needs no compression library and the bytes are
// the same on every machine. Icons are small; their size does not matter.
#include "tools/ContentImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<uint8_t> WritePng(const ContentImage& image);

// The checksums the format asks for: CRC-32 (ISO 3309, the one zip and
// Ethernet use) over each chunk's type and data, Adler-32 over the zlib
// stream's uncompressed bytes.
uint32_t PngCrc32(const uint8_t* bytes, size_t size);
uint32_t Adler32(const uint8_t* bytes, size_t size);
