/*
 * Draws textured quads from four parallel vertex streams and one fixed index pattern. Construction
 * acquires two textures, creates the buffers and registers with the renderer if there is one;
 * losing the device drops the buffers and a reset rebuilds them. DrawQuads trims its input to
 * whole quads, copies it into the streams and issues one indexed draw. FillParameter supplies the
 * matrix, colour and textures that the shader asks for by name.
 */
#include "render/text/KTextBatch.h"

#include "render/KRenderer.h"
#include "render/effects/KShaderParam.h"
#include "render/resources/KTextureRegistry.h"

#include <algorithm>

namespace {

// Fills one stream (a stream set lets one stream be locked at a time).
template <typename Element, typename Write>
void FillStream(KStreamSet& streams, int32_t stream, size_t count, Write write)
{
    auto* data = static_cast<Element*>(streams.Lock(stream));
    // A failed lock skips this stream alone: nothing is written, Unlock is not called, and the
    // caller goes on to the next stream.
    if (!data)
        return;
    for (size_t i = 0; i < count; ++i)
        write(data, i);
    streams.Unlock(stream);
}

// Writes the vertices into the four streams; colours as bytes B, G, R, A,
// the memory order of the colour element.
void Upload(KStreamSet& streams, const std::vector<KTextVertex>& v, size_t count)
{
    FillStream<float>(streams, 0, count, [&](float* p, size_t i) {
        p[i * 3] = v[i].X;
        p[i * 3 + 1] = v[i].Y;
        p[i * 3 + 2] = v[i].Z;
    });
    FillStream<float>(streams, 1, count, [&](float* p, size_t i) {
        p[i * 2] = v[i].U;
        p[i * 2 + 1] = v[i].V;
    });
    FillStream<float>(streams, 2, count, [&](float* p, size_t i) {
        p[i * 2] = v[i].ModU;
        p[i * 2 + 1] = v[i].ModV;
    });
    FillStream<uint8_t>(streams, 3, count, [&](uint8_t* p, size_t i) {
        // The lowest byte goes first, so 0xFF102030 is stored as 30 20 10 FF.
        for (int byte = 0; byte < 4; ++byte)
            p[i * 4 + size_t(byte)] = uint8_t(v[i].Color >> (8 * byte));
    });
}

} // namespace

std::vector<uint16_t> KQuadIndices(int32_t quadCount)
{
    std::vector<uint16_t> indices;
    indices.reserve(size_t(quadCount) * 6);
    for (int32_t quad = 0; quad < quadCount; ++quad) {
        // Quad 2 has base 8 and gives 8, 10, 9, 9, 10, 11. Indices are 16 bits wide, so quadCount
        // must stay within 16384.
        const uint16_t base = uint16_t(quad * 4);
        for (uint16_t corner : {0, 2, 1, 1, 2, 3})
            indices.push_back(uint16_t(base + corner));
    }
    return indices;
}

KTextBatch::KTextBatch(const char* pageName, const char* pageFile, const char* modName, const char* modFile,
                       int32_t maxVertices)
    : PageTexture(KName(pageName)), ModTexture(KName(modName)), MaxVertices(maxVertices)
{
    KTextureRegistry::Instance().Acquire(PageTexture, pageFile);
    KTextureRegistry::Instance().Acquire(ModTexture, modFile);
    CreateBuffers();
    if (KRenderer::Exists())
        KRenderer::Instance().AddDeviceResource(this);
}

KTextBatch::~KTextBatch()
{
    if (KRenderer::Exists())
        KRenderer::Instance().RemoveDeviceResource(this);
    if (KTextureRegistry::Exists()) {
        KTextureRegistry::Instance().Release(PageTexture);
        KTextureRegistry::Instance().Release(ModTexture);
    }
}

void KTextBatch::CreateBuffers()
{
    // The sizes 12, 8, 8 and 4 equal the bytes Upload writes per vertex into streams 0 to 3;
    // change both together.
    KStreamDesc streams[4] = {{nullptr, 12, 0, true}, {nullptr, 8, 5, true}, {nullptr, 8, 6, true},
                              {nullptr, 4, 4, true}};
    StreamSet = KStreamSet::Create(streams, 4, MaxVertices);
    const int32_t quads = MaxVertices / 4;
    std::vector<uint16_t> indices = KQuadIndices(quads);
    IndexBuffer = KIndexBuffer::Create(quads * 6, indices.data());
}

void KTextBatch::OnDeviceLost()
{
    StreamSet.reset();
    IndexBuffer.reset();
}

void KTextBatch::OnDeviceReset() { CreateBuffers(); }

void KTextBatch::DrawQuads(KRenderer& renderer, const std::vector<KTextVertex>& vertices)
{
    // Rounds down to whole quads and drops what exceeds the buffers: 10 vertices become 8, drawn
    // with 12 indices.
    const size_t count = std::min(vertices.size(), size_t(MaxVertices)) / 4 * 4;
    // Both buffers are null between a device loss and the reset, so drawing then does nothing.
    if (count == 0 || !StreamSet || !IndexBuffer)
        return;
    Upload(*StreamSet, vertices, count);
    StreamSet->Bind(renderer);
    IndexBuffer->Bind(renderer);
    renderer.GetDevice()->DrawIndexed(KGpuPrimitive::TriangleList, 0, int32_t(count / 4 * 6));
}

bool KTextBatch::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName wvp("wvpMat"), elem("elemTex"), modColor("modColor"), mod("modTex");
    if (param.GetName() == wvp) {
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
    // Names not answered here are left to the base class.
    return KRenderObject::FillParameter(param, passName, caller);
}
