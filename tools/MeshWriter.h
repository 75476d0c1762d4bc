#pragma once
// MeshWriter: ".m3d" files for the engine's mesh reader. Version 1.0, so no
// tangent byte: the meshes written here carry every stream they need.
//
// Layout, little-endian: the magic "M3D ", major 1, minor 0, two zero bytes,
// stream count, vertex count, index count (int32 each), index size 2, the
// 16-bit indices, then each stream: its usage hint, a zero int32 and its
// elements (three floats for positions and normals, two for texture
// coordinates).
#include <cstdint>
#include <vector>

struct MeshStreamSource {
    int UsageHint = 0;
    int FloatsPerVertex = 0;
    std::vector<float> Values; // vertex count x FloatsPerVertex
};

std::vector<uint8_t> WriteMesh(int vertexCount, const std::vector<uint16_t>& indices,
                               const std::vector<MeshStreamSource>& streams);
