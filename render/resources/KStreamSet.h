#pragma once
// KStreamSet: the vertex data of one mesh, one GPU buffer per attribute.
//
// Each stream holds exactly one element per vertex, whose kind its usage hint
// names (0 position, 1 normal, 2 tangent, 3 binormal: three floats; 4 colour:
// B, G, R, A bytes; 5 to 12 texture coordinates 0 to 7: two floats). The hint
// is also the attribute location the effects' vertex shaders read it from.
// A stream whose hint the device cannot feed is reported once ("Dev Error:
// Bad stream usage hint.") and left out of the declaration.
//
// Binding goes through the renderer, which remembers the set last bound and
// skips binding it again; a set tells the renderer when it dies so that no
// later set made at the same address is mistaken for it.
#include "platform/KGpuDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

class KRenderer;

struct KStreamDesc {
    const void* Data = nullptr; // vertex count x stride bytes
    int32_t Stride = 0;
    int32_t UsageHint = 0;
    bool Dynamic = false; // refilled often: locked with discard
};

class KStreamSet {
public:
    static constexpr int32_t kMaxStreams = 16;

    // Null without a device, with no vertices or streams, or with more than 16 streams.
    static std::unique_ptr<KStreamSet> Create(const KStreamDesc* streams, int32_t streamCount, int32_t vertexCount);
    ~KStreamSet();
    KStreamSet(const KStreamSet&) = delete;
    KStreamSet& operator=(const KStreamSet&) = delete;

    // The whole of stream i for writing (vertex count x stride bytes); the
    // unlock uploads it. Null for a stream that does not exist or is locked.
    void* Lock(int32_t stream);
    void Unlock(int32_t stream);
    // Uploads the first vertexCount elements of stream i from data, tightly
    // packed (one element per vertex, no stride padding), without staging. A
    // dynamic stream first gives up its old storage, so the write never waits
    // for draws still reading it and a frame can refill it batch after batch.
    // False for a stream that does not exist or a count out of range.
    bool Write(int32_t stream, const void* data, int32_t vertexCount);

    // Makes this the bound set unless it is already or has no vertices.
    void Bind(KRenderer& renderer);

    int32_t GetVertexCount() const { return VertexCount; }
    int32_t GetStreamCount() const { return StreamCount; }
    int32_t GetStride(int32_t stream) const { return Strides[stream]; }
    int32_t GetUsageHint(int32_t stream) const { return UsageHints[stream]; }
    bool IsDynamic() const { return Dynamic; }
    KGpuBuffer* GetBuffer(int32_t stream) const { return Buffers[stream].get(); }
    // The streams the device reads: the usable ones.
    int32_t GetDeclarationCount() const { return DeclarationCount; }

private:
    KStreamSet() = default;
    bool AddStream(KGpuDevice& device, int32_t index, const KStreamDesc& desc);
    bool Upload(int32_t stream, const void* data, bool discard);

    std::unique_ptr<KGpuBuffer> Buffers[kMaxStreams];
    int32_t Strides[kMaxStreams] = {};
    int32_t UsageHints[kMaxStreams] = {};
    int32_t VertexCount = 0;
    int32_t StreamCount = 0;
    KGpuVertexStream Declaration[kMaxStreams];
    int32_t DeclarationCount = 0;
    bool Dynamic = false;
    int32_t LockedStream = -1;
    std::vector<uint8_t> Staging;
};

// The element a usage hint stands for; false for a hint the device cannot feed.
bool KStreamElementOf(int32_t usageHint, KGpuAttribType& type, int32_t& components, int32_t& bytes);
