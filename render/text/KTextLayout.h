#pragma once
// Text layout: turns queued strings into character quads and measures them.
//
// Positions are in the units of the font's effect, x to the right and y down;
// the quads are emitted in a y-up space (y' = -y) with the half-pixel shift
// that puts pixel centres on whole numbers. Text is CP1252 bytes: a line feed
// starts a new line, byte 127 followed by 8 bytes is a glyph escape (only when
// those 8 bytes are really there), control bytes and the five bytes CP1252
// leaves undefined are skipped, every other byte draws its glyph.
#include "content/KNameTable.h"
#include "render/formats/KFontMetrics.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct KTextItem {
    const char* Text = nullptr;
    int32_t Length = 0; // bytes before the terminating zero
    float X = 0.0f, Y = 0.0f;
    float ScaleX = 1.0f, ScaleY = 1.0f;
    float WrapWidth = 0.0f, MaxHeight = 0.0f;
    uint32_t TopColor = 0xFFFFFFFF, BottomColor = 0xFFFFFFFF; // ARGB
};

struct KTextVertex {
    float X, Y, Z;
    float U, V;       // on the font page
    float ModU, ModV; // on the modulation texture
    uint32_t Color;   // ARGB
};

struct KTextSize {
    float Width = 0.0f;
    float Height = 0.0f;
};

// A glyph escape met during layout: the set draws the icon and advances x.
using KGlyphSink = std::function<void(KNameId set, KNameId glyph, float lineHeight, float& x, float y,
                                      const KTextItem& item)>;

bool KIsUndefinedTextByte(uint8_t byte);

KTextSize MeasureText(const KFontMetrics& metrics, const char* text, size_t length, float scaleX, float scaleY);

class KTextWalker {
public:
    KTextWalker(const KFontMetrics& metrics, const KTextItem* items, size_t count, KGlyphSink glyphSink);
    // Appends character quads (4 vertices each) until maxVertices are written
    // or the text ends; true while text remains for another batch.
    bool NextBatch(std::vector<KTextVertex>& vertices, size_t maxVertices);

private:
    void LoadItem(size_t index);
    void EmitQuad(const KGlyphRecord& glyph, std::vector<KTextVertex>& vertices);

    const KFontMetrics& Metrics;
    const KTextItem* Items;
    size_t Count;
    KGlyphSink GlyphSink;
    size_t ItemIndex = 0;
    size_t ByteIndex = 0;
    float CursorX = 0.0f;
    float CursorY = 0.0f; // y' = -y
};
