#pragma once
// A software decoder for the three block-compressed texture formats the engine
// loads (DXT1, DXT3, DXT5), to 8-bit RGBA. The GPU decodes these itself; this
// exists so tests and tools can look at a texture's pixels without one, and so a
// screenshot comparison has a reference to compare against.
//
// Rules it keeps, the same ones the hardware keeps:
// - A block is 4 x 4 pixels; a level of w x h pixels is ceil(w/4) x ceil(h/4)
//   blocks in rows, and the pixels of edge blocks past w or h are dropped.
// - DXT1 is read as the variant with one-bit alpha: when the first colour is not
//   greater than the second, index 3 is transparent black.
// - DXT3 and DXT5 colour blocks always use four colours.
// - Interpolated values truncate ((2a + b) / 3), as the reference decoders do;
//   a GPU may round one step differently, so pixel comparisons against a
//   rendered picture need a tolerance of one or two.
#include <cstddef>
#include <cstdint>
#include <vector>

enum class KDxtFormat { Dxt1, Dxt3, Dxt5 };

// 8 bytes for DXT1, 16 for DXT3 and DXT5.
int KDxtBlockSize(KDxtFormat format);

// Bytes of a level of width x height pixels; 0 for sizes below 1.
size_t KDxtLevelSize(KDxtFormat format, int width, int height);

// One block to 16 pixels of 4 bytes (red, green, blue, alpha), top row first.
void KDecodeDxtBlock(KDxtFormat format, const uint8_t* block, uint8_t rgba[64]);

// A whole level to width x height RGBA pixels, rows top-down. False (and rgba
// left empty) when size is not exactly KDxtLevelSize(format, width, height).
bool KDecodeDxtLevel(KDxtFormat format, const uint8_t* blocks, size_t size, int width, int height,
                     std::vector<uint8_t>& rgba);
