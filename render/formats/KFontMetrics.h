#pragma once
// A bitmap font's metrics (".uv"): the line height and, for every byte value of
// the code page, the character's rectangle on the font page and its spacing.
//
// The file is content a mod can replace: the record count is bounded by what
// the file holds, and a file shorter than its header gives an error.
#include <cstddef>
#include <cstdint>
#include <string>

struct KGlyphRecord {
    float Left = 0.0f, Top = 0.0f, Right = 0.0f, Bottom = 0.0f; // texture coordinates on the page
    float Width = 0.0f;       // black-box width, pixels
    float PreAdvance = 0.0f;  // pixels
    float PostAdvance = 0.0f; // pixels
};

class KFontMetrics {
public:
    static constexpr size_t HeaderSize = 60;
    static constexpr size_t RecordSize = 29;

    // Reads the whole file's bytes; false (and an empty font) when even the
    // header is missing. Records past the end of the bytes are not read.
    bool Parse(const uint8_t* bytes, size_t size, std::string& error);

    int32_t GetLineHeight() const { return LineHeight; }
    const KGlyphRecord& Glyph(uint8_t code) const { return Glyphs[code]; }
    void SetGlyph(uint8_t code, const KGlyphRecord& glyph) { Glyphs[code] = glyph; }
    void SetLineHeight(int32_t height) { LineHeight = height; }

private:
    int32_t LineHeight = 0;
    uint8_t UnusedHeader[52] = {};
    KGlyphRecord Glyphs[256];
};
