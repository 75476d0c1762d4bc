/*
 * Generates the inner and outer tube meshes as rings of vertices along x, joined by triangles.
 * BuildRings lays both kinds out in the same order, so one index list from BuildIndices serves
 * either. BuildMesh needs the vertices and the indices before it can compute tangents, and the
 * constructor fills the mesh resource from the result.
 */
#include "game/FlumeTube.h"

#include "render/resources/KMesh.h"
#include "render/resources/KTangentFrames.h"

#include <cmath>

namespace {

void BuildRings(FlumeTube::Kind kind, std::vector<KVector3>& positions, std::vector<KVector3>& normals,
                std::vector<float>& texCoords)
{
    const bool inner = kind == FlumeTube::Kind::Inner;
    // Stripes wrap 16 times round the inner tube and 32 round the outer one.
    const float uPerVertex = inner ? 1.0f / 6.0f : 1.0f / 3.0f;
    for (int r = 0; r < FlumeTube::Rings; ++r) {
        const float x = 25.0f * float(r);
        // The outer tube narrows by 0.075 a ring: 0.8 at r = 0, 0.725 at r = 1.
        const float radius = inner ? 0.5f : 0.5f + 0.3f * (1.0f - 0.25f * float(r));
        for (int j = 0; j < FlumeTube::RingVertices; ++j) {
            const float theta = 6.2831855f * float(j) / float(FlumeTube::Segments);
            const float c = std::cos(theta), s = std::sin(theta);
            // The inner tube starts at -y and runs the other way round the axis.
            if (inner) {
                // Mirroring y reverses the winding of the shared triangles, so the two tubes face
                // opposite ways, one toward the axis and one away from it.
                positions.push_back({x, -radius * c, radius * s});
                normals.push_back({0.0f, -c, s});
            } else {
                positions.push_back({x, radius * c, radius * s});
                normals.push_back({0.0f, c, s});
            }
            // u counts on round the ring without wrapping; a vertex at the full turn lies on the
            // first one but has u = 16 or 32, not 0.
            texCoords.push_back(float(j) * uPerVertex);
            texCoords.push_back(100.0f * float(r));
        }
    }
}

std::vector<uint16_t> BuildIndices()
{
    std::vector<uint16_t> indices;
    indices.reserve(size_t((FlumeTube::Rings - 1) * FlumeTube::Segments * 6));
    for (int r = 0; r + 1 < FlumeTube::Rings; ++r) {
        for (int k = 0; k < FlumeTube::Segments; ++k) {
            const int i = FlumeTube::RingVertices * r + k;
            // Adding 97 must lead to the same angle on the next ring, so it has to equal
            // RingVertices. With 16-bit indices a mesh can address at most 65536 vertices.
            for (int corner : {i, i + 97, i + 98, i, i + 98, i + 1})
                indices.push_back(uint16_t(corner));
        }
    }
    return indices;
}

} // namespace

void FlumeTube::BuildMesh(Kind kind, KMeshData& mesh)
{
    std::vector<KVector3> positions, normals;
    std::vector<float> texCoords;
    BuildRings(kind, positions, normals, texCoords);
    mesh.Clear();
    mesh.Indices = BuildIndices();
    mesh.VertexCount = int(positions.size());
    std::vector<KVector3> tangents(positions.size()), binormals(positions.size());
    KComputeTangentFrames(positions.data(), normals.data(), texCoords.data(), mesh.VertexCount, mesh.Indices.data(),
                          int(mesh.Indices.size()), tangents.data(), binormals.data());
    mesh.AddStream(KUsagePosition, positions);
    mesh.AddStream(KUsageNormal, normals);
    mesh.AddStream(KUsageTangent, tangents);
    mesh.AddStream(KUsageBinormal, binormals);
    mesh.AddStream(KUsageTexCoord0, texCoords);
}

FlumeTube::FlumeTube(Kind kind)
{
    KMeshData mesh;
    BuildMesh(kind, mesh);
    KMesh::Fill(*this, mesh);
}
