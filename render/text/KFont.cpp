/*
 * Collects strings during a frame and turns them into quads when drawn. QueueText copies the
 * characters into one fixed buffer and stores an item that points into it. Draw walks the items
 * with the font metrics, fills vertex batches for DrawQuads, and hands embedded glyphs to their
 * KGlyphSet. EmptyQueue then resets items, buffer and last-text memory together, because each
 * depends on the others.
 */
#include "render/text/KFont.h"

#include "console/KConsole.h"
#include "content/KStreamMgr.h"
#include "core/KProfiler.h"
#include "render/text/KGlyphSet.h"
#include "render/KRenderer.h"

#include <cstring>

KFont::KFont(const char* pageName, const char* pageFile, const char* metricsFile, const char* modName,
             const char* modFile)
    : KTextBatch(pageName, pageFile, modName, modFile, MaxVertices), KTickTarget(KTickEngineFrame)
{
    std::unique_ptr<char[]> bytes;
    int64_t size = 0;
    std::string error;
    // A failure is only printed and construction goes on, so the font object exists even when its
    // metrics could not be read.
    if (!KStreamMgr::Instance().ReadFile(metricsFile, KStreamMgr::AnySource, bytes, size) ||
        !Metrics.Parse(reinterpret_cast<const uint8_t*>(bytes.get()), size_t(size), error) || !error.empty())
        KConsole::Print("Font metrics %s: %s", metricsFile, error.empty() ? "not found" : error.c_str());
    Items.reserve(64);
    Batch.reserve(MaxVertices);
}

KFont::~KFont() = default;

void KFont::QueueText(const char* text, int32_t length, float x, float y, float scaleX, float scaleY,
                      uint32_t topColor, uint32_t /*bottomColor*/, float wrapWidth, float maxHeight)
{
    if (!text || length <= 0)
        return;
    const char* copy;
    if (IsLastText(text, length)) {
        // The last copy ends where the used part ends, so stepping back by its length, terminator
        // included, finds its start.
        copy = TextBuffer + TextBufferUsed - LastTextLength;
    } else {
        // Room for the text and its terminator, asked without an overflowing sum.
        if (length >= TextBufferSize - TextBufferUsed)
            return;
        copy = TextBuffer + TextBufferUsed;
        memcpy(TextBuffer + TextBufferUsed, text, size_t(length));
        TextBuffer[TextBufferUsed + length] = '\0';
        LastText = text;
        // Counts the terminator, which is why IsLastText compares the length with one less.
        LastTextLength = length + 1;
        TextBufferUsed += length + 1;
    }
    KTextItem item;
    item.Text = copy;
    item.Length = length;
    item.X = x;
    item.Y = y;
    item.ScaleX = scaleX;
    item.ScaleY = scaleY;
    item.WrapWidth = wrapWidth;
    item.MaxHeight = maxHeight;
    item.TopColor = topColor;
    item.BottomColor = topColor;
    Items.push_back(item);
}

// The copy is reused for the same memory only while it still holds the same
// text: a caller's buffer rewritten between two calls is a new text.
bool KFont::IsLastText(const char* text, int32_t length) const
{
    // The order of the tests matters: the lengths must agree before memcmp, so that it reads only
    // bytes within the stored copy.
    return LastText && text == LastText && length == LastTextLength - 1 &&
           memcmp(TextBuffer + TextBufferUsed - LastTextLength, text, size_t(length)) == 0;
}

void KFont::QueueShadowedText(const char* text, int32_t length, float x, float y, float scaleX, float scaleY,
                              uint32_t topColor, uint32_t bottomColor, float wrapWidth, float maxHeight, float dx,
                              float dy)
{
    // The mask keeps alpha alone: 0x80FFCC00 casts a shadow of 0x80000000. The second call finds
    // the same memory and text, so it shares this copy.
    QueueText(text, length, x + dx, y + dy, scaleX, scaleY, topColor & 0xFF000000u, bottomColor & 0xFF000000u,
              wrapWidth, maxHeight);
    QueueText(text, length, x, y, scaleX, scaleY, topColor, bottomColor, wrapWidth, maxHeight);
}

KTextSize KFont::MeasureText(const char* text, float scaleX, float scaleY, float, float) const
{
    // A null text measures as length 0, and the count stops at the first zero byte, so text with
    // glyph escapes needs the string overload.
    return ::MeasureText(Metrics, text, text ? strlen(text) : 0, scaleX, scaleY);
}

KTextSize KFont::MeasureText(const std::string& text, float scaleX, float scaleY) const
{
    return ::MeasureText(Metrics, text.data(), text.size(), scaleX, scaleY);
}

void KFont::EmptyQueue()
{
    // The items point into the text buffer, so they must not outlive the reset of its fill
    // position.
    Items.clear();
    TextBufferUsed = 0;
    LastText = nullptr;
    LastTextLength = 0;
}

void KFont::Draw(KRenderer& renderer, KRenderInstance*)
{
    static const KNameId kTextDraw = KName("TextDraw");
    KProfileScope profile(kTextDraw);
    if (!Items.empty()) {
        KTextWalker walker(Metrics, Items.data(), Items.size(),
                           [](KNameId set, KNameId glyph, float lineHeight, float& x, float y, const KTextItem& item) {
                               // x is passed by reference, so the width QueueGlyph adds moves the
                               // walker's pen past the icon. A set that is not registered leaves x
                               // alone. The icons are only queued here and appear when the set
                               // itself is drawn.
                               if (KGlyphSet* glyphs = KGlyphSet::Find(set))
                                   glyphs->QueueGlyph(glyph, lineHeight, x, y, item.ScaleX, item.ScaleY,
                                                      item.TopColor, item.BottomColor, item.WrapWidth,
                                                      item.MaxHeight);
                           });
        bool more = true;
        while (more) {
            Batch.clear();
            // Each pass adds at most 2048 vertices, 512 quads, and the return value tells whether
            // text remains. The walker keeps its place between passes.
            more = walker.NextBatch(Batch, MaxVertices);
            DrawQuads(renderer, Batch);
        }
    }
    // The last-text memory goes too: kept, a string queued again from the same
    // memory would point before the start of the emptied buffer.
    EmptyQueue();
}
