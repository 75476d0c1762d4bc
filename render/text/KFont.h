#pragma once
// render/text/: everything that puts letters and controller glyphs on the
// screen. KTextLayout and KTextMarkup are pure text work (measuring, line
// breaks, glyph escapes) with no GPU; KTextBatch is the quad batch that fonts
// (KFont), glyph sets (KGlyphSet) and the console's backdrop (KBackdrop)
// share; KFontMaterial maps the layout's units to the screen.
//
// KFont: a bitmap font that draws queued text.
//
// During a frame callers queue strings with a position, scales and colours;
// when the renderer reaches the font's group the font lays every queued string
// out into character quads (render/text/KTextLayout.h) and draws them in batches of
// 512 characters. The engine-frame tick and the draw both empty the queue, so
// text lives exactly one frame.
//
// Queued strings are copied into a fixed 4096-byte buffer (no allocation per
// string); a string queued again from the same memory right after, as a
// shadow and its text are, is stored once. Text that no longer fits is
// dropped. Queued text takes its top colour for both edges of each cell.
#include "base/KTickTarget.h"
#include "render/formats/KFontMetrics.h"
#include "render/text/KTextBatch.h"
#include "render/text/KTextLayout.h"

#include <string>
#include <vector>

class KFont : public KTextBatch, public KTickTarget {
public:
    static constexpr int32_t MaxVertices = 2048;
    static constexpr int32_t TextBufferSize = 4096;

    // Acquires both textures by name and file, loads the metrics through the
    // stream manager and makes the buffers.
    KFont(const char* pageName, const char* pageFile, const char* metricsFile, const char* modName,
          const char* modFile);
    ~KFont() override;

    void QueueText(const char* text, int32_t length, float x, float y, float scaleX, float scaleY, uint32_t topColor,
                   uint32_t bottomColor, float wrapWidth = 0.0f, float maxHeight = 0.0f);
    // A black shadow (each colour's alpha kept) at (x + dx, y + dy), then the text.
    void QueueShadowedText(const char* text, int32_t length, float x, float y, float scaleX, float scaleY,
                           uint32_t topColor, uint32_t bottomColor, float wrapWidth, float maxHeight, float dx,
                           float dy);
    KTextSize MeasureText(const char* text, float scaleX, float scaleY, float wrapWidth = 0.0f,
                          float maxHeight = 0.0f) const;
    // Text holding glyph escapes: their name bytes may be zero, so the length
    // is the string's, not the first zero's.
    KTextSize MeasureText(const std::string& text, float scaleX, float scaleY) const;
    int32_t GetLineHeight() const { return Metrics.GetLineHeight(); }
    const KFontMetrics& GetMetrics() const { return Metrics; }
    size_t GetQueuedCount() const { return Items.size(); }
    const KTextItem& GetQueuedItem(size_t index) const { return Items[index]; }

    void Draw(KRenderer& renderer, KRenderInstance* instance) override;
    void Update(float, int) override {}
    void PostUpdate(float, int) override { EmptyQueue(); }

private:
    void EmptyQueue();
    bool IsLastText(const char* text, int32_t length) const;

    KFontMetrics Metrics;
    std::vector<KTextItem> Items;
    char TextBuffer[TextBufferSize];
    int32_t TextBufferUsed = 0;
    const char* LastText = nullptr;
    int32_t LastTextLength = 0;
    std::vector<KTextVertex> Batch;
};
