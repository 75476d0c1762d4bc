/*
 * Turns caller streams into one tightly packed GPU buffer each, plus a compact declaration of the
 * usable ones, which Bind hands to the device. Data gets in through Upload, either at creation or
 * from the staging copy between Lock and Unlock, or through Write, which bypasses staging. Strides
 * describe the caller's memory, never the GPU buffer's layout.
 */
#include "render/resources/KStreamSet.h"

#include "platform/KPlatformDialogs.h"
#include "render/KRenderer.h"

#include <cstring>

bool KStreamElementOf(int32_t usageHint, KGpuAttribType& type, int32_t& components, int32_t& bytes)
{
    if (usageHint >= 0 && usageHint <= 3) {
        type = KGpuAttribType::Float;
        components = 3;
    } else if (usageHint == 4) {
        type = KGpuAttribType::UByte4Norm;
        components = 4;
    } else if (usageHint >= 5 && usageHint <= 12) {
        type = KGpuAttribType::Float;
        components = 2;
    } else {
        // 13 and 14 (blend indices and weights, unswizzled bytes) have no
        // attribute type on the device; nothing in the engine uses them.
        return false;
    }
    // Gives 12 bytes for three floats, 8 for two and 4 for a colour.
    bytes = type == KGpuAttribType::UByte4Norm ? 4 : components * 4;
    return true;
}

std::unique_ptr<KStreamSet> KStreamSet::Create(const KStreamDesc* streams, int32_t streamCount, int32_t vertexCount)
{
    KGpuDevice* device = KRenderer::Exists() ? KRenderer::Instance().GetDevice() : nullptr;
    if (!device || !streams || streamCount < 1 || streamCount > kMaxStreams || vertexCount < 1)
        return nullptr;
    std::unique_ptr<KStreamSet> set(new KStreamSet());
    set->VertexCount = vertexCount;
    set->StreamCount = streamCount;
    bool reported = false;
    for (int32_t i = 0; i < streamCount; ++i) {
        // A bad stream does not fail the set: the others are still added, and the message shows
        // once however many are bad.
        if (!set->AddStream(*device, i, streams[i]) && !reported) {
            KPlatform::ShowMessageBox("Dev Error", "Dev Error: Bad stream usage hint.", KPlatform::KBoxButtons::Ok,
                                      KPlatform::KBoxIcon::Error, KPlatform::KBoxAnswer::Ok);
            reported = true;
        }
    }
    return set;
}

// A stream whose hint the device cannot read, or whose stride is shorter
// than its element, gets no buffer and stays out of the declaration.
bool KStreamSet::AddStream(KGpuDevice& device, int32_t index, const KStreamDesc& desc)
{
    Strides[index] = desc.Stride;
    UsageHints[index] = desc.UsageHint;
    Dynamic = Dynamic || desc.Dynamic;
    KGpuVertexStream element;
    int32_t bytes = 0;
    if (!KStreamElementOf(desc.UsageHint, element.Type, element.Components, bytes) || desc.Stride < bytes)
        return false;
    element.Location = desc.UsageHint;
    // Sized by the element, not the stride: 100 positions with a stride of 16 take 1200 bytes, not
    // 1600.
    Buffers[index] = device.CreateBuffer(KGpuBufferKind::Vertex, size_t(VertexCount) * size_t(bytes), desc.Dynamic,
                                         nullptr);
    // The hint was good, so this is not reported as a bad one; the stream just stays out of the
    // declaration, and Upload and Write return false for it.
    if (!Buffers[index])
        return true;
    element.Buffer = Buffers[index].get();
    // Entries are packed without gaps, so they need not match stream indices: if stream 1 of three
    // is unusable, stream 2 takes entry 1.
    Declaration[DeclarationCount++] = element;
    if (desc.Data)
        Upload(index, desc.Data, false);
    return true;
}

// The device reads each attribute tightly packed; a wider stride keeps the
// element's bytes at the start of each vertex.
bool KStreamSet::Upload(int32_t stream, const void* data, bool discard)
{
    KGpuBuffer* buffer = Buffers[stream].get();
    KGpuDevice* device = KRenderer::Exists() ? KRenderer::Instance().GetDevice() : nullptr;
    if (!buffer || !device)
        return false;
    // The buffer was created as vertex count times element size, so this division recovers the
    // element size without looking at the hint again.
    const size_t element = buffer->Size / size_t(VertexCount);
    const size_t stride = size_t(Strides[stream]);
    if (stride == element) {
        device->UpdateBuffer(*buffer, 0, data, buffer->Size, discard);
        return true;
    }
    std::vector<uint8_t> packed(buffer->Size);
    const auto* from = static_cast<const uint8_t*>(data);
    // With a stride of 16 and an element of 12, vertex 2 is copied from byte 32 to byte 24.
    for (size_t v = 0; v < size_t(VertexCount); ++v)
        memcpy(&packed[v * element], from + v * stride, element);
    device->UpdateBuffer(*buffer, 0, packed.data(), packed.size(), discard);
    return true;
}

KStreamSet::~KStreamSet()
{
    // The renderer may already be gone at shutdown, and then there is no binding left to forget.
    if (KRenderer::Exists())
        KRenderer::Instance().ForgetStreamSet(this);
}

void* KStreamSet::Lock(int32_t stream)
{
    // One lock at a time for the whole set, because all streams share the one staging buffer.
    if (stream < 0 || stream >= StreamCount || LockedStream >= 0)
        return nullptr;
    LockedStream = stream;
    // The caller sees zeros, not the stream's present contents, so it must fill in every vertex it
    // wants to keep. The layout uses the caller's stride; Upload packs it afterwards.
    Staging.assign(size_t(VertexCount) * size_t(Strides[stream]), 0);
    return Staging.data();
}

void KStreamSet::Unlock(int32_t stream)
{
    // Unlocking a stream that is not the locked one does nothing and leaves the real lock in
    // place.
    if (stream != LockedStream || stream < 0)
        return;
    // The whole stream was handed out, so the old contents may go.
    Upload(stream, Staging.data(), Dynamic);
    LockedStream = -1;
}

bool KStreamSet::Write(int32_t stream, const void* data, int32_t vertexCount)
{
    KGpuDevice* device = KRenderer::Exists() ? KRenderer::Instance().GetDevice() : nullptr;
    // A locked stream is refused because its unlock would upload the staging copy over this data;
    // a lock on another stream does not matter, since staging is not touched here.
    if (stream < 0 || stream >= StreamCount || !Buffers[stream] || !device || !data || vertexCount < 1 ||
        vertexCount > VertexCount || LockedStream == stream)
        return false;
    KGpuBuffer& buffer = *Buffers[stream];
    const size_t element = buffer.Size / size_t(VertexCount);
    device->UpdateBuffer(buffer, 0, data, element * size_t(vertexCount), buffer.Dynamic);
    return true;
}

void KStreamSet::Bind(KRenderer& renderer)
{
    KVertexBinding& bound = renderer.GetVertexBinding();
    // An early return leaves the previous binding as it was, so a set without vertices does not
    // unbind anything.
    if (VertexCount < 1 || bound.StreamSet == this || !renderer.GetDevice())
        return;
    bound.StreamSet = this;
    renderer.GetDevice()->SetVertexStreams(Declaration, DeclarationCount);
    bound.VertexCount = VertexCount;
}
