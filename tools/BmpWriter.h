#pragma once
// BmpWriter: the plain Windows bitmap the engine's reader takes - the 14-byte
// file header and the 40-byte information header, then 24-bit pixels stored
// blue, green, red, rows from the bottom up, each padded to 4 bytes.
// Alpha is dropped.
#include "tools/ContentImage.h"

#include <cstdint>
#include <vector>

std::vector<uint8_t> WriteBmp(const ContentImage& image);
