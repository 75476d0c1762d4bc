/*
 * Builds the file in memory by appending header fields in file order, then the pixels. PutU16 and
 * PutU32 write the low byte first whatever the machine's byte order, and the sizes are computed up
 * front because the header states them before the pixels.
 */
#include "tools/BmpWriter.h"

namespace {

void PutU16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

} // namespace

std::vector<uint8_t> WriteBmp(const ContentImage& image)
{
    // Rounds up to a multiple of 4: width 5 needs 15 bytes, 15 + 3 is 18, and clearing the two low
    // bits leaves 16, so one pad byte follows.
    const uint32_t rowSize = (uint32_t(image.Width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowSize * uint32_t(image.Height);
    std::vector<uint8_t> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    PutU32(out, 54 + pixelBytes);
    PutU32(out, 0);  // reserved
    PutU32(out, 54); // pixel offset
    PutU32(out, 40);
    PutU32(out, uint32_t(image.Width));
    PutU32(out, uint32_t(image.Height));
    PutU16(out, 1);  // planes
    PutU16(out, 24); // bits per pixel
    PutU32(out, 0);  // uncompressed
    PutU32(out, pixelBytes);
    // The field counts pixels per metre: 72 / 0.0254 is about 2835.
    PutU32(out, 2835); // 72 dots per inch
    PutU32(out, 2835);
    PutU32(out, 0);
    PutU32(out, 0);
    // A positive height in the header means bottom row first, while ContentImage starts at the
    // top.
    for (int y = image.Height - 1; y >= 0; --y) {
        for (int x = 0; x < image.Width; ++x) {
            const uint8_t* p = image.At(x, y);
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
        }
        for (uint32_t pad = uint32_t(image.Width) * 3; pad < rowSize; ++pad)
            out.push_back(0);
    }
    return out;
}
