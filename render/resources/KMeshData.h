#pragma once
// KMeshData: a mesh on the CPU, as the mesh builders and the ".m3d" reader
// produce it and as stream-set and index-buffer creation consume it - one
// stream per vertex attribute, each holding exactly one element per vertex,
// plus 16-bit indices.
//
// The usage hint of a stream says what its element is and so its size:
//   0 position, 1 normal, 2 tangent, 3 binormal: three floats (12 bytes)
//   4 colour: four bytes, blue, green, red, alpha
//   5-12 texture coordinates 0-7: two floats (8 bytes)
//   13 blend indices, 14 blend weights: four bytes
// A stream set holds at most KMeshMaxStreams streams.
#include "math/KVector3.h"

#include <cstdint>
#include <vector>

enum KUsageHint : int {
    KUsagePosition = 0,
    KUsageNormal = 1,
    KUsageTangent = 2,
    KUsageBinormal = 3,
    KUsageColor = 4,
    KUsageTexCoord0 = 5,
    KUsageTexCoordLast = 12,
    KUsageBlendIndices = 13,
    KUsageBlendWeight = 14,
};

constexpr int KMeshMaxStreams = 16;

// Bytes of one element for a hint; 0 for a hint outside 0-14.
int KUsageHintElementSize(int hint);

struct KMeshStream {
    std::vector<uint8_t> Data; // vertex count x Stride bytes
    int Stride = 0;
    int UsageHint = 0;
    bool Dynamic = false;
};

struct KMeshData {
    int VertexCount = 0;
    std::vector<KMeshStream> Streams;
    std::vector<uint16_t> Indices;

    void Clear();
    // Appends a static stream of VertexCount elements copied from data.
    void AddStream(int usageHint, const void* data, int stride);
    void AddStream(int usageHint, const std::vector<KVector3>& vectors);
    // Two floats per vertex.
    void AddStream(int usageHint, const std::vector<float>& pairs);
    // The stream's elements read back as vectors (12-byte streams) or as float
    // pairs (8-byte streams); empty for a stream of another size.
    std::vector<KVector3> GetVectors(int stream) const;
    std::vector<float> GetPairs(int stream) const;
};
