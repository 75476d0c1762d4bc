/*
 * Holds a GPU buffer of 16-bit indices and keeps the renderer's record of the bound buffer in step
 * with it. Create makes the object, Bind sets the buffer and its count in the shared vertex
 * binding, and the destructor tells the renderer to forget it.
 */
#include "render/resources/KIndexBuffer.h"

#include "render/KRenderer.h"

std::unique_ptr<KIndexBuffer> KIndexBuffer::Create(int32_t indexCount, const uint16_t* indices)
{
    KGpuDevice* device = KRenderer::Exists() ? KRenderer::Instance().GetDevice() : nullptr;
    if (!device || indexCount < 1 || !indices)
        return nullptr;
    std::unique_ptr<KIndexBuffer> buffer(new KIndexBuffer());
    buffer->Buffer = device->CreateBuffer(KGpuBufferKind::Index, size_t(indexCount) * 2, false, indices);
    if (!buffer->Buffer)
        return nullptr;
    buffer->IndexCount = indexCount;
    return buffer;
}

KIndexBuffer::~KIndexBuffer()
{
    // Bind compares addresses, so a stale pointer in the binding could match a new buffer at the
    // same address and skip its bind. The renderer may already be gone at this point.
    if (KRenderer::Exists())
        KRenderer::Instance().ForgetIndexBuffer(this);
}

void KIndexBuffer::Bind(KRenderer& renderer)
{
    KVertexBinding& bound = renderer.GetVertexBinding();
    if (bound.IndexBuffer == this || !renderer.GetDevice())
        return;
    renderer.GetDevice()->SetIndexBuffer(Buffer.get());
    bound.IndexBuffer = this;
    bound.IndexCount = IndexCount;
}
