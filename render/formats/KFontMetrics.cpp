/*
 * Turns the bytes of a font metrics file into a line height and a table of glyph records indexed
 * by character code. Parse empties the object first, then takes the fixed header and as many whole
 * records as fit, building each number from little-endian bytes through the two helpers.
 */
#include "render/formats/KFontMetrics.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t ReadU32(const uint8_t* at)
{
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}

float ReadF32(const uint8_t* at)
{
    uint32_t bits = ReadU32(at);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace

bool KFontMetrics::Parse(const uint8_t* bytes, size_t size, std::string& error)
{
    *this = KFontMetrics();
    if (!bytes || size < HeaderSize) {
        error = "font metrics shorter than their header";
        return false;
    }
    int32_t count = int32_t(ReadU32(bytes));
    LineHeight = int32_t(ReadU32(bytes + 4));
    memcpy(UnusedHeader, bytes + 8, sizeof(UnusedHeader));
    size_t available = (size - HeaderSize) / RecordSize;
    // A negative count gives no records. With 118 bytes, (118 - 60) / 29 = 2 records fit, so a
    // stored count of 5 still reads 2.
    size_t records = count < 0 ? 0 : std::min(size_t(count), available);
    for (size_t i = 0; i < records; ++i) {
        const uint8_t* record = bytes + HeaderSize + i * RecordSize;
        KGlyphRecord glyph;
        glyph.Width = float(ReadU32(record + 1));
        glyph.Left = ReadF32(record + 5);
        glyph.Top = ReadF32(record + 9);
        glyph.Right = ReadF32(record + 13);
        glyph.Bottom = ReadF32(record + 17);
        glyph.PreAdvance = float(int32_t(ReadU32(record + 21)));
        glyph.PostAdvance = float(int32_t(ReadU32(record + 25)));
        Glyphs[record[0]] = glyph; // a later record for the same code replaces an earlier one
    }
    // The result stays true here and the glyphs already read are kept; the error text alone tells
    // the caller of the shortfall.
    if (count >= 0 && size_t(count) > available)
        error = "font metrics list more characters than the file holds";
    return true;
}
