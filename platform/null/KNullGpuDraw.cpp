// Textures, buffers, vertex streams, draws, render states and the viewport of
// the null device. Whatever the GL backend refuses (a texture whose data do
// not cover it, a draw reading past its buffers) is refused here the same
// way, so that code run on this device takes the paths it takes on GL.
#include "platform/null/KNullGpuDevice.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Bytes of a whole mip chain, for the resource books. The sizes of the levels of one face are
// summed and then multiplied by the face count, so a cube of 3 levels counts its three level sizes
// six times over.
size_t ChainBytes(KGpuTextureFormat format, int32_t width, int32_t height, int32_t levels, int32_t faces)
{
    size_t bytes = 0;
    for (int32_t level = 0; level < levels; ++level)
        bytes += KGpuLevelBytes(format, KGpuLevelSide(width, level), KGpuLevelSide(height, level));
    return bytes * size_t(faces);
}

// Decides whether a stream can feed a draw. SetStreamsFrom runs it after the liveness check,
// because it reads the buffer's Kind. A null buffer fails here, as does an index buffer given as
// vertices.
bool StreamUsable(const KGpuVertexStream& stream, int32_t maxAttribs)
{
    if (!stream.Buffer || stream.Buffer->Kind != KGpuBufferKind::Vertex)
        return false;
    // Locations run from 0 and stay below both the device's limit and 32: with a limit of 16,
    // location 15 passes and 16 fails.
    if (stream.Location < 0 || stream.Location >= std::min(maxAttribs, 32))
        return false;
    if (stream.Type == KGpuAttribType::UByte4Norm)
        return stream.Components == 4;
    return stream.Type == KGpuAttribType::Float && stream.Components >= 1 && stream.Components <= 4;
}

// Size of one vertex's element, tightly packed. SetStreamsFrom divides by it, so it must not be
// zero; StreamUsable ensures that by refusing a float stream with fewer than 1 component.
size_t ElementBytes(const KGpuVertexStream& stream)
{
    return stream.Type == KGpuAttribType::UByte4Norm ? 4 : size_t(stream.Components) * sizeof(float);
}

bool KnownPrimitive(KGpuPrimitive primitive)
{
    return int32_t(primitive) >= int32_t(KGpuPrimitive::TriangleList) &&
           int32_t(primitive) <= int32_t(KGpuPrimitive::PointList);
}

} // namespace

// ---- Textures ----

std::unique_ptr<KGpuTexture> KNullGpuDevice::CreateTexture(KGpuTextureFormat format, int32_t width, int32_t height,
                                                           bool cube, const KGpuTextureLevel* levels,
                                                           int32_t levelCount, bool generateMipmaps)
{
    // Unusable arguments give null and count as no misuse, so the caller has to test the result.
    if (!KGpuTextureArgumentsUsable(format, width, height, cube, levels, levelCount, Caps.MaxTextureSize))
        return nullptr;
    const int32_t faces = cube ? 6 : 1;
    // With generated mipmaps the books count the full chain, even if the caller supplied fewer
    // levels. The pixel data itself is not kept, only its size and shape.
    const int32_t chain = generateMipmaps ? KGpuFullChainLength(width, height) : levelCount;
    auto texture = std::make_unique<KNullTexture>(Link, ChainBytes(format, width, height, chain, faces));
    texture->Width = width;
    texture->Height = height;
    texture->Cube = cube;
    texture->Format = format;
    texture->Levels = chain;
    return texture;
}

void KNullGpuDevice::BindTexture(int32_t unit, KGpuTexture* texture, const KGpuSampler&)
{
    if (unit < 0 || unit >= kMaxUnits) {
        Misuse("a texture bound to a unit past the device's count");
        return;
    }
    // Null skips the liveness check because it is a valid way to empty a unit. A released texture
    // is refused before the unit is touched, so the unit keeps what it held.
    if (texture && !Alive(texture, "a released texture bound"))
        return;
    Units[size_t(unit)] = texture;
    ++Counts.TextureBinds;
}

void KNullGpuDevice::BindTargetTexture(int32_t unit, KGpuTarget* target, const KGpuSampler& sampler)
{
    if (unit < 0 || unit >= kMaxUnits) {
        Misuse("a target bound to a unit past the device's count");
        return;
    }
    if (target && !Alive(target, "a released target bound as a texture"))
        return;
    // Sampling with a mip filter is what brings a target's mipmaps up to date. Here only the flag
    // is cleared; a sampler without mips leaves the target stale for a later bind.
    if (target && target->MipmapsStale && sampler.Mip != KGpuMipFilter::None)
        target->MipmapsStale = false;
    Units[size_t(unit)] = target;
    ++Counts.TextureBinds;
}

// Empties every unit without adding to the texture bind count.
void KNullGpuDevice::UnbindTextures() { Units.fill(nullptr); }

// ---- Buffers ----

std::unique_ptr<KGpuBuffer> KNullGpuDevice::CreateBuffer(KGpuBufferKind kind, size_t size, bool dynamic,
                                                         const void* data)
{
    // GL takes buffer sizes as signed pointer-sized integers, so a size above that range is
    // refused along with zero.
    if (size == 0 || size > size_t(std::numeric_limits<std::ptrdiff_t>::max()))
        return nullptr;
    // A vertex buffer gets its size booked but its contents are not copied; draws are checked
    // against sizes and indices alone.
    auto buffer = std::make_unique<KNullBuffer>(Link, kind, size, dynamic);
    if (kind == KGpuBufferKind::Index) {
        // What the caller did not give is zero, as on GL.
        buffer->Indices.assign(size / 2, 0);
        if (data)
            memcpy(buffer->Indices.data(), data, buffer->Indices.size() * 2);
    }
    return buffer;
}

void KNullGpuDevice::UpdateBuffer(KGpuBuffer& buffer, size_t offset, const void* data, size_t size, bool discard)
{
    if (!Alive(&buffer, "a released buffer updated"))
        return;
    auto& null = static_cast<KNullBuffer&>(buffer);
    // The offset is tested first so that the subtraction cannot wrap below zero. For a buffer of
    // 100 bytes, an update of 20 at offset 90 is refused, since 20 exceeds the 10 left.
    if (!data || offset > null.Size || size > null.Size - offset) {
        Misuse("a buffer update past the buffer's end");
        return;
    }
    ++Counts.BufferUpdates;
    if (null.Kind != KGpuBufferKind::Index)
        return;
    // The remembered largest index may no longer hold once the contents change. Without this,
    // DrawIndexed could check a draw against the old indices.
    null.Changed();
    // Discarding drops the old contents, so indices outside the updated range become zero rather
    // than keeping their former values.
    if (discard)
        std::fill(null.Indices.begin(), null.Indices.end(), uint16_t(0));
    // The copy is clamped to the whole indices held, because an odd buffer size has a last byte
    // with no place in the list. A 7-byte buffer holds 3 indices, so an update of 7 bytes at
    // offset 0 copies 6.
    memcpy(reinterpret_cast<uint8_t*>(null.Indices.data()) + offset, data,
           std::min(size, null.Indices.size() * 2 - std::min(offset, null.Indices.size() * 2)));
}

// ---- Vertex streams and draws ----

bool KNullGpuDevice::SetStreamsFrom(const KGpuVertexStream* streams, int32_t count)
{
    // Starts at the largest value so that the minimum below works, and so that with no streams at
    // all the vertex range does not limit a draw.
    size_t vertices = std::numeric_limits<size_t>::max();
    bool usable = true;
    for (int32_t i = 0; i < count; ++i) {
        const KGpuVertexStream& stream = streams[i];
        Streams[size_t(i)] = stream;
        // Liveness comes before anything that reads through the buffer pointer. The loop goes on
        // after a failure, so each bad stream is reported.
        if (stream.Buffer && !Alive(stream.Buffer, "a released buffer given as a vertex stream")) {
            usable = false;
            continue;
        }
        if (!StreamUsable(stream, Caps.MaxVertexAttribs)) {
            Misuse("a vertex stream the device cannot read");
            usable = false;
            continue;
        }
        // The shortest stream sets the limit, and a partial element at the end is not counted.
        // Three floats take 12 bytes, so 130 bytes hold 10 vertices; beside a UByte4Norm stream of
        // 32 bytes, which holds 8, the limit is 8.
        vertices = std::min(vertices, stream.Buffer->Size / ElementBytes(stream));
    }
    StreamCount = count;
    // A stream that cannot be read blocks every draw until the streams are set again.
    StreamVertexCount = usable ? vertices : 0;
    return usable;
}

void KNullGpuDevice::SetVertexStreams(const KGpuVertexStream* streams, int32_t count)
{
    if (count < 0 || count > kMaxStreams || (count > 0 && !streams))
        count = 0;
    ++Counts.StreamChanges;
    SetStreamsFrom(streams, count);
}

void KNullGpuDevice::SetIndexBuffer(KGpuBuffer* indices)
{
    if (indices && !Alive(indices, "a released buffer given as the index buffer"))
        return;
    auto* null = static_cast<KNullBuffer*>(indices);
    // A buffer of another kind leaves no index buffer set, so indexed draws are refused until a
    // proper one is given. A released buffer, refused above, leaves the previous one in place.
    IndexBuffer = null && null->Kind == KGpuBufferKind::Index ? null : nullptr;
}

bool KNullGpuDevice::DrawableWithProgram(const char* call)
{
    if (CurrentProgram)
        return true;
    Misuse(call);
    return false;
}

void KNullGpuDevice::Record(KGpuPrimitive primitive, bool indexed, int32_t first, int32_t count)
{
    // The records form a ring: with 16 slots, the 17th draw (Recorded is 16) overwrites slot 0.
    // Recorded itself keeps growing, which tells how many draws there were and where the oldest
    // lies.
    KNullDrawRecord& draw = RecentDraws[size_t(Recorded++ % kRecordedDraws)];
    draw.Primitive = primitive;
    draw.Indexed = indexed;
    draw.First = first;
    draw.Count = count;
    draw.Program = CurrentProgram;
    draw.Target = Bound[0];
    draw.TexturesBound = int32_t(std::count_if(Units.begin(), Units.end(), [](const void* unit) { return unit; }));
    std::copy(std::begin(States), std::end(States), std::begin(draw.States));
    ++Counts.Draws;
}

void KNullGpuDevice::DrawIndexed(KGpuPrimitive primitive, int32_t firstIndex, int32_t indexCount)
{
    // The order matters: a bad primitive or range is dropped quietly before the program is looked
    // at, so only the missing program counts as a misuse.
    if (!KnownPrimitive(primitive) || firstIndex < 0 || indexCount < 1 ||
        !DrawableWithProgram("an indexed draw with no program in use")) {
        ++Counts.DroppedDraws;
        return;
    }
    if (!IndexBuffer) {
        Misuse("an indexed draw with no index buffer");
        ++Counts.DroppedDraws;
        return;
    }
    // Both values are non-negative by now, and widening them before the addition keeps the sum
    // from overflowing int32_t.
    const size_t first = size_t(firstIndex), count = size_t(indexCount);
    // This has to come before MaxIndex, which is asked to look at exactly this range of the index
    // list.
    if (first + count > IndexBuffer->Indices.size()) {
        Misuse("an indexed draw past the end of its index buffer");
        ++Counts.DroppedDraws;
        return;
    }
    // Indices count from zero, so with 8 vertices index 7 passes and 8 is refused. After an
    // unusable stream the count is 0 and every index fails.
    if (size_t(IndexBuffer->MaxIndex(first, count)) >= StreamVertexCount) {
        Misuse("an indexed draw reading past its vertex streams");
        ++Counts.DroppedDraws;
        return;
    }
    Record(primitive, true, firstIndex, indexCount);
}

void KNullGpuDevice::Draw(KGpuPrimitive primitive, int32_t firstVertex, int32_t vertexCount)
{
    if (!KnownPrimitive(primitive) || firstVertex < 0 || vertexCount < 1 ||
        !DrawableWithProgram("a draw with no program in use")) {
        ++Counts.DroppedDraws;
        return;
    }
    // The end is exclusive: with 8 vertices, first 5 and count 3 passes, while first 6 and count 3
    // reaches 9 and is dropped.
    if (size_t(firstVertex) + size_t(vertexCount) > StreamVertexCount) {
        Misuse("a draw reading past its vertex streams");
        ++Counts.DroppedDraws;
        return;
    }
    Record(primitive, false, firstVertex, vertexCount);
}

// ---- Render states and the viewport ----

void KNullGpuDevice::SetRenderState(KGpuRenderState state, int32_t value)
{
    const auto index = size_t(state);
    // A negative state turns into a huge unsigned number, so this one comparison covers both ends
    // of the array.
    if (index >= std::size(States)) {
        Misuse("an unknown render state");
        return;
    }
    States[index] = value;
    ++Counts.StateChanges;
}

void KNullGpuDevice::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float, float)
{
    // An empty or negative size is ignored without a misuse, and the previous viewport stays
    // whole.
    if (width < 1 || height < 1)
        return;
    ViewportX = x;
    ViewportY = y;
    ViewportWidth = width;
    ViewportHeight = height;
}
