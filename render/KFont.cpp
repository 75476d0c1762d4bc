/*
 * Collects strings and draws them together as textured quads. QueueText copies a string into
 * TextBuffer and lists a KTextItem pointing at the copy; Draw lets a KTextWalker turn the items
 * into vertices, one batch of limited size at a time, and DrawBatch uploads and draws each batch.
 * Draw ends by emptying the queue, so text has to be queued again for the next one. The GPU
 * buffers go when the device is lost and are rebuilt on reset, while the queue is untouched by
 * either.
 */
#include "render/KFont.h"

#include "console/KConsole.h"
#include "content/KStreamMgr.h"
#include "render/KGlyphSet.h"
#include "render/KRenderer.h"
#include "render/KShaderParam.h"
#include "render/KTextureRegistry.h"

#include <cstring>

// Two triangles per quad, sharing the edge between corners 1 and 2; quad 1 gives 4, 6, 5, 5, 6, 7.
// Indices are 16 bits wide, so quadCount may be at most 16384, whose last index is 65535.
std::vector<uint16_t> KQuadIndices(int32_t quadCount)
{
    std::vector<uint16_t> indices;
    indices.reserve(size_t(quadCount) * 6);
    for (int32_t quad = 0; quad < quadCount; ++quad) {
        const uint16_t base = uint16_t(quad * 4);
        for (uint16_t corner : {0, 2, 1, 1, 2, 3})
            indices.push_back(uint16_t(base + corner));
    }
    return indices;
}

// Splits the vertices into the four streams that CreateBuffers describes, so stream numbers and
// element sizes must agree with it. A stream that cannot be locked is skipped and the others are
// still written. The caller keeps the vertex count within the streams' capacity.
void KUploadTextVertices(KStreamSet& streams, const std::vector<KTextVertex>& vertices)
{
    auto* positions = static_cast<float*>(streams.Lock(0));
    if (positions) {
        for (size_t i = 0; i < vertices.size(); ++i) {
            positions[i * 3] = vertices[i].X;
            positions[i * 3 + 1] = vertices[i].Y;
            positions[i * 3 + 2] = vertices[i].Z;
        }
        streams.Unlock(0);
    }
    auto* pageUv = static_cast<float*>(streams.Lock(1));
    if (pageUv) {
        for (size_t i = 0; i < vertices.size(); ++i) {
            pageUv[i * 2] = vertices[i].U;
            pageUv[i * 2 + 1] = vertices[i].V;
        }
        streams.Unlock(1);
    }
    auto* modUv = static_cast<float*>(streams.Lock(2));
    if (modUv) {
        for (size_t i = 0; i < vertices.size(); ++i) {
            modUv[i * 2] = vertices[i].ModU;
            modUv[i * 2 + 1] = vertices[i].ModV;
        }
        streams.Unlock(2);
    }
    auto* colours = static_cast<uint8_t*>(streams.Lock(3));
    if (colours) {
        // ARGB as bytes B, G, R, A: the colour element's memory order.
        for (size_t i = 0; i < vertices.size(); ++i) {
            // 0xFF804020 is stored as 20 40 80 FF. Shifting gives this order whatever the
            // machine's own byte order.
            const uint32_t argb = vertices[i].Color;
            colours[i * 4] = uint8_t(argb);
            colours[i * 4 + 1] = uint8_t(argb >> 8);
            colours[i * 4 + 2] = uint8_t(argb >> 16);
            colours[i * 4 + 3] = uint8_t(argb >> 24);
        }
        streams.Unlock(3);
    }
}

KFont::KFont(const char* pageName, const char* pageFile, const char* metricsFile, const char* modName,
             const char* modFile)
    : KTickTarget(KTickEngineFrame), PageTexture(KName(pageName)), ModTexture(KName(modName))
{
    KTextureRegistry::Instance().Acquire(PageTexture, pageFile);
    KTextureRegistry::Instance().Acquire(ModTexture, modFile);
    std::unique_ptr<char[]> bytes;
    int64_t size = 0;
    std::string error;
    // A failed read skips Parse and leaves error empty, which prints as "not found". Error text is
    // printed even when Parse returns true. In either case construction goes on.
    if (!KStreamMgr::Instance().ReadFile(metricsFile, KStreamMgr::AnySource, bytes, size) ||
        !Metrics.Parse(reinterpret_cast<const uint8_t*>(bytes.get()), size_t(size), error) || !error.empty())
        KConsole::Print("Font metrics %s: %s", metricsFile, error.empty() ? "not found" : error.c_str());
    Items.reserve(64);
    Batch.reserve(MaxVertices);
    CreateBuffers();
    if (KRenderer::Exists())
        KRenderer::Instance().AddDeviceResource(this);
}

KFont::~KFont()
{
    // The renderer or the registry may already be gone when a font is destroyed, so each is
    // checked before use.
    if (KRenderer::Exists())
        KRenderer::Instance().RemoveDeviceResource(this);
    if (KTextureRegistry::Exists()) {
        KTextureRegistry::Instance().Release(PageTexture);
        KTextureRegistry::Instance().Release(ModTexture);
    }
}

void KFont::CreateBuffers()
{
    // The second number is the bytes per vertex: three floats of position, two floats for each of
    // the texture coordinate pairs, four colour bytes.
    KStreamDesc streams[4] = {{nullptr, 12, 0, true}, {nullptr, 8, 5, true}, {nullptr, 8, 6, true},
                              {nullptr, 4, 4, true}};
    StreamSet = KStreamSet::Create(streams, 4, MaxVertices);
    // The index pattern is the same for any text, so it is filled once and a batch draws just the
    // front part of it. MaxIndices must be a multiple of 6 for the list to be as long as the
    // buffer.
    std::vector<uint16_t> indices = KQuadIndices(MaxIndices / 6);
    IndexBuffer = KIndexBuffer::Create(MaxIndices, indices.data());
}

// Until the reset both pointers are null, and DrawBatch draws nothing.
void KFont::OnDeviceLost()
{
    StreamSet.reset();
    IndexBuffer.reset();
}

void KFont::OnDeviceReset() { CreateBuffers(); }

void KFont::QueueText(const char* text, int32_t length, float x, float y, float scaleX, float scaleY,
                      uint32_t topColor, uint32_t /*bottomColor*/, float wrapWidth, float maxHeight)
{
    if (!text || length <= 0)
        return;
    const char* copy;
    // Compared by address, not contents: the same memory queued again reuses the stored copy, with
    // the length of the first call. LastTextLength includes the terminator, so after "abc" and
    // "hello" 10 bytes are used and 10 - 6 = 4 is where "hello" starts.
    if (text == LastText && LastText) {
        copy = TextBuffer + TextBufferUsed - LastTextLength;
    } else {
        // A string that does not fit with its terminator is dropped whole; those already queued
        // stay.
        if (TextBufferUsed + length + 1 > TextBufferSize)
            return;
        copy = TextBuffer + TextBufferUsed;
        memcpy(TextBuffer + TextBufferUsed, text, size_t(length));
        TextBuffer[TextBufferUsed + length] = '\0';
        LastText = text;
        LastTextLength = length + 1;
        TextBufferUsed += length + 1;
    }
    KTextItem item;
    item.Text = copy;
    item.Length = LastTextLength - 1;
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

void KFont::QueueShadowedText(const char* text, int32_t length, float x, float y, float scaleX, float scaleY,
                              uint32_t topColor, uint32_t bottomColor, float wrapWidth, float maxHeight, float dx,
                              float dy)
{
    // The shadow keeps only the alpha of the colour, 0x80FFCC00 becoming 0x80000000, and is queued
    // first so that the text follows it. The second call finds the same address and shares the
    // copied string.
    QueueText(text, length, x + dx, y + dy, scaleX, scaleY, topColor & 0xFF000000u, bottomColor & 0xFF000000u,
              wrapWidth, maxHeight);
    QueueText(text, length, x, y, scaleX, scaleY, topColor, bottomColor, wrapWidth, maxHeight);
}

KTextSize KFont::MeasureText(const char* text, float scaleX, float scaleY, float, float) const
{
    // The scope operator picks the free function; without it the name would resolve to this
    // member. Null text is measured with length 0.
    return ::MeasureText(Metrics, text, text ? strlen(text) : 0, scaleX, scaleY);
}

// Items point into TextBuffer, so the list and the buffer must be emptied together.
void KFont::EmptyQueue()
{
    Items.clear();
    TextBufferUsed = 0;
    LastText = nullptr;
    LastTextLength = 0;
}

void KFont::DrawBatch(KRenderer& renderer, const std::vector<KTextVertex>& vertices)
{
    if (vertices.empty() || !StreamSet || !IndexBuffer)
        return;
    KUploadTextVertices(*StreamSet, vertices);
    StreamSet->Bind(renderer);
    IndexBuffer->Bind(renderer);
    // Four vertices make six indices: 8 vertices give 8 / 4 * 6 = 12.
    renderer.GetDevice()->DrawIndexed(KGpuPrimitive::TriangleList, 0, int32_t(vertices.size() / 4 * 6));
}

void KFont::Draw(KRenderer& renderer, KRenderInstance*)
{
    if (!Items.empty()) {
        KTextWalker walker(Metrics, Items.data(), Items.size(),
                           [](KNameId set, KNameId glyph, float lineHeight, float& x, float y, const KTextItem& item) {
                               // Glyphs from a KGlyphSet are handed to that set's own queue
                               // instead of this font's batch; an unknown set is skipped.
                               if (KGlyphSet* glyphs = KGlyphSet::Find(set))
                                   glyphs->QueueGlyph(glyph, lineHeight, x, y, item.ScaleX, item.ScaleY,
                                                      item.TopColor, item.BottomColor, item.WrapWidth,
                                                      item.MaxHeight);
                           });
        bool more = true;
        while (more) {
            Batch.clear();
            // The final batch may be empty, which DrawBatch ignores. Clearing Batch keeps its
            // memory for the next round.
            more = walker.NextBatch(Batch, MaxVertices);
            DrawBatch(renderer, Batch);
        }
    }
    // The last-text memory goes too: kept, a string queued again from the same
    // memory would point before the start of the emptied buffer.
    EmptyQueue();
}

bool KFont::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName wvp("wvpMat"), elem("elemTex"), modColor("modColor"), mod("modTex");
    if (param.GetName() == wvp) {
        // The identity matrix: the queued positions are not transformed any further.
        param.SetMatrix(KMatrix());
        return true;
    }
    if (param.GetName() == elem) {
        param.SetTexture(PageTexture);
        return true;
    }
    if (param.GetName() == modColor) {
        param.SetVector(1.0f, 1.0f, 1.0f, 1.0f);
        return true;
    }
    if (param.GetName() == mod) {
        param.SetTexture(ModTexture);
        return true;
    }
    return KRenderObject::FillParameter(param, passName, caller);
}
