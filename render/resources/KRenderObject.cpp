/*
 * Draws an object by binding its streams and indices through the renderer, then issuing the one
 * draw call its primitive mode calls for. The counts come from the renderer's shared vertex
 * binding, so the binds must come first.
 */
#include "render/resources/KRenderObject.h"

#include "render/KRenderer.h"

void KRenderObject::Draw(KRenderer& renderer, KRenderInstance*)
{
    KGpuDevice* device = renderer.GetDevice();
    if (!StreamSet || !device)
        return;
    StreamSet->Bind(renderer);
    if (IndexBuffer && IndexBuffer->GetIndexCount() > 0)
        IndexBuffer->Bind(renderer);
    const KVertexBinding& bound = renderer.GetVertexBinding();
    switch (PrimitiveMode) {
    case TriangleList:
    case LineList: {
        // Indices left bound by another object would be read against this
        // object's vertices; without its own, the object draws nothing.
        if (!IndexBuffer || bound.IndexBuffer != IndexBuffer.get())
            return;
        const int32_t perPrimitive = PrimitiveMode == TriangleList ? 3 : 2;
        // Integer division drops an incomplete last primitive: 7 indices draw 6 as triangles, and
        // also 6 as lines.
        const int32_t count = bound.IndexCount / perPrimitive * perPrimitive;
        if (count > 0)
            device->DrawIndexed(PrimitiveMode == TriangleList ? KGpuPrimitive::TriangleList : KGpuPrimitive::LineList,
                                0, count);
        break;
    }
    // Points take the vertices in order and ignore any indices.
    case PointList: device->Draw(KGpuPrimitive::PointList, 0, bound.VertexCount); break;
    default: break;
    }
}
