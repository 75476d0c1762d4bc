/*
 * Measures strings and turns them into character quads, reading bytes by the same rules in both
 * jobs. MeasureText walks one string and returns its extent. KTextWalker goes through an array of
 * items and keeps its item, byte and cursor between NextBatch calls, so long text can be split
 * over several draws. Icons produce no quads here; they go to the sink, which may move the cursor.
 */
#include "render/text/KTextLayout.h"

#include "render/text/KTextMarkup.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsEscapeAt(const char* text, size_t length, size_t at)
{
    // All 9 bytes must fit: with length 12 an escape may start at 3 but not at 4. A cut-off one is
    // treated as an ordinary character.
    return uint8_t(text[at]) == KGlyphEscape && at + KGlyphEscapeSize <= length;
}

KNameId ReadName(const char* at)
{
    KNameId id;
    // Copied bytewise because a name inside a string may sit at an unaligned address.
    memcpy(&id.Value, at, sizeof(id.Value));
    return id;
}

} // namespace

bool KIsUndefinedTextByte(uint8_t byte)
{
    // Line feed is below 32 too, so callers must test for it first.
    return byte < 32 || byte == 129 || byte == 141 || byte == 143 || byte == 144 || byte == 157;
}

KTextSize MeasureText(const KFontMetrics& metrics, const char* text, size_t length, float scaleX, float scaleY)
{
    const float lineHeight = float(metrics.GetLineHeight());
    KTextSize size;
    size.Height = lineHeight * scaleY;
    float cursor = 0.0f;
    // Null or empty text still measures one line high and zero wide.
    for (size_t i = 0; text && i < length && text[i] != '\0'; ++i) {
        uint8_t byte = uint8_t(text[i]);
        if (byte == '\n') {
            size.Width = std::max(size.Width, cursor);
            cursor = 0.0f;
            size.Height += lineHeight * scaleY;
        } else if (IsEscapeAt(text, length, i)) {
            cursor += scaleX * lineHeight;
            // The loop's own increment skips the ninth byte.
            i += KGlyphEscapeSize - 1;
        } else if (!KIsUndefinedTextByte(byte)) {
            const KGlyphRecord& glyph = metrics.Glyph(byte);
            cursor += scaleX * (glyph.PreAdvance + glyph.Width + glyph.PostAdvance);
        }
    }
    size.Width = std::max(size.Width, cursor);
    return size;
}

// The metrics and items are not copied, so both must outlive the walker.
KTextWalker::KTextWalker(const KFontMetrics& metrics, const KTextItem* items, size_t count, KGlyphSink glyphSink)
    : Metrics(metrics), Items(items), Count(count), GlyphSink(std::move(glyphSink))
{
    if (Count > 0)
        LoadItem(0);
}

void KTextWalker::LoadItem(size_t index)
{
    ItemIndex = index;
    ByteIndex = 0;
    if (index < Count) {
        CursorX = Items[index].X;
        CursorY = -Items[index].Y;
    }
}

void KTextWalker::EmitQuad(const KGlyphRecord& glyph, std::vector<KTextVertex>& vertices)
{
    const KTextItem& item = Items[ItemIndex];
    const float lineHeight = float(Metrics.GetLineHeight());
    const float x0 = CursorX - 0.5f;
    // With the cursor at 10, scale 2 and width 8, the quad spans 9.5 to 25.5.
    const float x1 = CursorX + item.ScaleX * glyph.Width - 0.5f;
    const float y0 = CursorY + 0.5f;
    const float y1 = CursorY - lineHeight * item.ScaleY + 0.5f;
    // The modulation texture tints the whole cell, centred on the character.
    const float m = lineHeight > 0.0f ? (lineHeight - glyph.Width) / (2.0f * lineHeight) : 0.0f;
    // Corners go top left, top right, bottom left, bottom right, as KQuadIndices expects. Line
    // height 20 and width 10 give m = 0.25.
    vertices.push_back({x0, y0, 0.0f, glyph.Left, glyph.Top, m, 0.0f, item.TopColor});
    vertices.push_back({x1, y0, 0.0f, glyph.Right, glyph.Top, 1.0f - m, 0.0f, item.TopColor});
    vertices.push_back({x0, y1, 0.0f, glyph.Left, glyph.Bottom, m, 1.0f, item.BottomColor});
    vertices.push_back({x1, y1, 0.0f, glyph.Right, glyph.Bottom, 1.0f - m, 1.0f, item.BottomColor});
}

bool KTextWalker::NextBatch(std::vector<KTextVertex>& vertices, size_t maxVertices)
{
    const float lineHeight = float(Metrics.GetLineHeight());
    while (ItemIndex < Count) {
        const KTextItem& item = Items[ItemIndex];
        const size_t length = item.Text ? size_t(std::max(item.Length, 0)) : 0;
        if (ByteIndex >= length || item.Text[ByteIndex] == '\0') {
            LoadItem(ItemIndex + 1);
            continue;
        }
        // Checked before the byte is consumed, so the next call resumes at this character.
        // Vertices already in the vector count, so the caller must empty it between batches and
        // allow at least 4.
        if (vertices.size() + 4 > maxVertices)
            return true;
        uint8_t byte = uint8_t(item.Text[ByteIndex]);
        if (byte == '\n') {
            CursorX = item.X;
            CursorY -= lineHeight * item.ScaleY;
            ++ByteIndex;
        } else if (IsEscapeAt(item.Text, length, ByteIndex)) {
            KNameId set = ReadName(item.Text + ByteIndex + 1);
            KNameId glyph = ReadName(item.Text + ByteIndex + 5);
            if (GlyphSink)
                GlyphSink(set, glyph, lineHeight, CursorX, CursorY, item);
            ByteIndex += KGlyphEscapeSize;
        } else if (KIsUndefinedTextByte(byte)) {
            ++ByteIndex;
        } else {
            const KGlyphRecord& glyph = Metrics.Glyph(byte);
            CursorX += item.ScaleX * glyph.PreAdvance;
            EmitQuad(glyph, vertices);
            CursorX += item.ScaleX * (glyph.Width + glyph.PostAdvance);
            ++ByteIndex;
        }
    }
    return false;
}
