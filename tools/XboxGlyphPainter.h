#pragma once
// XboxGlyphPainter: the engine's controller-button icons ("xbox" glyph set).
//
// The engine's glyph table gives every icon a cell a quarter of the texture
// wide and an eighth high and draws it as a square one line height on a
// side, so the texture is twice as tall as wide (128x256, 32x32 cells) and
// the icons keep their shape on screen. Rows 6 and 7 are unused and clear.
// Letters are FreeType-rendered DejaVu Sans Bold.
#include "tools/ContentImage.h"

#include <string>

struct XboxGlyphCell {
    const char* Name;
    float U, V; // top-left corner in texture coordinates, as the engine's table has it
};

constexpr int XboxGlyphTextureWidth = 128;
constexpr int XboxGlyphTextureHeight = 256;
constexpr int XboxGlyphCellCount = 24;
extern const XboxGlyphCell kXboxGlyphCells[XboxGlyphCellCount];

// The painted texture (clear outside the icons); false with the reason when
// the lettering font cannot be read.
bool PaintXboxGlyphs(ContentImage& image, std::string& error);
