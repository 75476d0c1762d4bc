#pragma once
// FontRasterizer: a bitmap font page and its metrics (".uv") from a TrueType
// font, through FreeType.
//
// Every printable byte of the code page becomes one cell on the page: the
// glyph's black box across (its "width") and one full line down, baseline at
// Ascent pixels from the cell's top, because the engine draws each character
// as a quad one line height tall. Cells are packed left to right in rows with
// one transparent texel between them, so filtered sampling never picks up a
// neighbour. The page is white with the coverage in alpha.
//
// Advances are FreeType's hinted advances in whole pixels, split so that
// pre-advance + width + post-advance = advance.
#include "tools/ContentImage.h"

#include <cstdint>
#include <string>
#include <vector>

struct FontPageRequest {
    const char* FontFile = nullptr;
    int PixelSize = 0;  // em size handed to FreeType
    int LineHeight = 0; // cell height and the metrics' line height
    int Ascent = 0;     // baseline row within a cell
    int PageWidth = 256;
    int PageHeight = 256;
};

struct FontGlyph {
    uint8_t Code = 0;
    uint32_t Width = 0;
    float Left = 0.0f, Top = 0.0f, Right = 0.0f, Bottom = 0.0f;
    int32_t PreAdvance = 0;
    int32_t PostAdvance = 0;
};

struct FontPage {
    ContentImage Page;
    int32_t LineHeight = 0;
    std::vector<FontGlyph> Glyphs; // in code order
};

// False with the reason when the font cannot be read, lacks a character, or
// the cells do not fit on the page.
bool RasterizeFontPage(const FontPageRequest& pageRequest, FontPage& page, std::string& error);
// The metrics file: record count, line height, 52 zero bytes, then one
// 29-byte record per glyph, little-endian, field by field.
std::vector<uint8_t> WriteFontMetrics(const FontPage& page);

// Coverage of one string rendered with a font, for lettering pictures: a
// tightly cropped 8-bit alpha mask.
struct TextMask {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Alpha;
};
bool RenderTextMask(const char* fontFile, int pixelSize, const char* text, TextMask& mask, std::string& error);
