#pragma once
// DxtEncoder: DXT5 (BC3) blocks from 8-bit RGBA pixels.
//
// A plain, deterministic encoder rather than a search: the colour endpoints are
// the corners of the block's colour bounding box (diagonal picked from the
// channels' covariance, inset by a sixteenth), the alpha endpoints the block's
// minimum and maximum in the eight-level mode, or the range between its 0 and
// 255 texels in the six-level mode when that fits the block better. Text pages
// are mostly 0 and 255 coverage, which the six-level mode keeps exact.
#include "tools/ContentImage.h"

#include <cstdint>
#include <vector>

// 16 bytes: alpha block (endpoints, 3-bit indices) then colour block (two
// RGB565 endpoints, 2-bit indices), little-endian. texels are the 4x4 block's
// pixels, row by row, 4 bytes each (r, g, b, a).
void EncodeDxt5Block(const uint8_t texels[64], uint8_t block[16]);
// Every 4x4 block of the image, rows of blocks from the top; sides that are
// not a multiple of 4 repeat their last row and column into the padding.
std::vector<uint8_t> EncodeDxt5(const ContentImage& image);

// The reverse, as a GPU decodes it, for tests and for looking at the result.
void DecodeDxt5Block(const uint8_t block[16], uint8_t texels[64]);
ContentImage DecodeDxt5(const uint8_t* blocks, int width, int height);
