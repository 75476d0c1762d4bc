/*
 * Stores vertex streams as raw bytes and converts them to and from typed arrays. The typed
 * AddStream forms pass their stride to the raw one, which copies as many bytes as the vertex count
 * calls for. VertexCount must therefore be set before a stream is added, and Clear, which sets it
 * to 0, comes before both.
 */
#include "render/resources/KMeshData.h"

#include <cstring>

int KUsageHintElementSize(int hint)
{
    if (hint >= KUsagePosition && hint <= KUsageBinormal)
        return 12;
    if (hint == KUsageColor || hint == KUsageBlendIndices || hint == KUsageBlendWeight)
        return 4;
    if (hint >= KUsageTexCoord0 && hint <= KUsageTexCoordLast)
        return 8;
    // A caller that divides by the size must rule this 0 out first.
    return 0;
}

void KMeshData::Clear()
{
    VertexCount = 0;
    Streams.clear();
    Indices.clear();
}

void KMeshData::AddStream(int usageHint, const void* data, int stride)
{
    KMeshStream stream;
    stream.Stride = stride;
    stream.UsageHint = usageHint;
    // The source must hold at least this many bytes, as its length is not checked here: 100
    // vertices with a stride of 12 read 1200 bytes.
    size_t bytes = static_cast<size_t>(VertexCount) * static_cast<size_t>(stride);
    const uint8_t* first = static_cast<const uint8_t*>(data);
    stream.Data.assign(first, first + bytes);
    Streams.push_back(std::move(stream));
}

void KMeshData::AddStream(int usageHint, const std::vector<KVector3>& vectors)
{
    AddStream(usageHint, vectors.data(), static_cast<int>(sizeof(KVector3)));
}

void KMeshData::AddStream(int usageHint, const std::vector<float>& pairs)
{
    AddStream(usageHint, pairs.data(), static_cast<int>(2 * sizeof(float)));
}

// A stream number out of range makes at() throw std::out_of_range, while a stride other than 12
// gives an empty result.
std::vector<KVector3> KMeshData::GetVectors(int stream) const
{
    std::vector<KVector3> vectors;
    const KMeshStream& source = Streams.at(static_cast<size_t>(stream));
    if (source.Stride != static_cast<int>(sizeof(KVector3)))
        return vectors;
    vectors.resize(source.Data.size() / sizeof(KVector3));
    std::memcpy(vectors.data(), source.Data.data(), vectors.size() * sizeof(KVector3));
    return vectors;
}

std::vector<float> KMeshData::GetPairs(int stream) const
{
    std::vector<float> pairs;
    const KMeshStream& source = Streams.at(static_cast<size_t>(stream));
    if (source.Stride != static_cast<int>(2 * sizeof(float)))
        return pairs;
    // Counts single floats, not pairs: 24 bytes give 6 floats, the coordinates of 3 vertices.
    pairs.resize(source.Data.size() / sizeof(float));
    std::memcpy(pairs.data(), source.Data.data(), pairs.size() * sizeof(float));
    return pairs;
}
