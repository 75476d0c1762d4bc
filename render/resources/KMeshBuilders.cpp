/*
 * Computes the vertices and indices of the procedural meshes. Sphere and torus share one scheme:
 * check the grid size, walk the rows and columns to produce positions, normals and texture
 * coordinates, index the grid, then compute tangents and append the streams. The vertex count and
 * the indices must be in place before that last step, which reads both. The line grid has its own
 * simpler path with neither normals nor tangents.
 */
#include "render/resources/KMeshBuilders.h"

#include "render/resources/KTangentFrames.h"

#include <cmath>

namespace {

// Single precision on purpose: the vertices are the bits the content was made
// with.
constexpr float kPi = 3.1415927f;
// A 16-bit index reaches 0 to 65535, which is 65536 vertices.
constexpr int kMaxVertices = 65536;

// Each side is bounded first, so adding 1 cannot overflow, and the product is taken in 64 bits. A
// 255 by 255 grid has 256 * 256 = 65536 vertices and passes; 256 by 255 has 65792 and is refused.
bool GridSizeOk(int across, int down)
{
    if (across < 1 || down < 1 || across >= kMaxVertices || down >= kMaxVertices)
        return false;
    return static_cast<long long>(across + 1) * (down + 1) <= kMaxVertices;
}

// Rows of (across + 1) vertices; each quad is two triangles a, b, b+1 and
// a, b+1, a+1 with b the vertex below a.
void AddGridIndices(int across, int down, std::vector<uint16_t>& indices)
{
    indices.reserve(static_cast<size_t>(6) * across * down);
    for (int row = 0; row < down; ++row) {
        for (int column = 0; column < across; ++column) {
            // A row holds across + 1 vertices. With across = 2, row 1 and column 0 give a = 3 and
            // b = 6, so the triangles are 3, 6, 7 and 3, 7, 4.
            int a = (across + 1) * row + column;
            int b = (across + 1) * (row + 1) + column;
            for (int index : {a, b, b + 1, a, b + 1, a + 1})
                indices.push_back(static_cast<uint16_t>(index));
        }
    }
}

// Tangents are computed before any stream is added, because the computation may normalise the
// normals in place and AddStream copies what it is given. The streams go in with the tangent ahead
// of the texture coordinate.
void AddLitStreams(KMeshData& mesh, std::vector<KVector3>& positions, std::vector<KVector3>& normals,
                   const std::vector<float>& texCoords)
{
    std::vector<KVector3> tangents(positions.size());
    KComputeTangentFrames(positions.data(), normals.data(), texCoords.data(), mesh.VertexCount, mesh.Indices.data(),
                          static_cast<int>(mesh.Indices.size()), tangents.data(), nullptr);
    mesh.AddStream(KUsagePosition, positions);
    mesh.AddStream(KUsageNormal, normals);
    mesh.AddStream(KUsageTangent, tangents);
    mesh.AddStream(KUsageTexCoord0, texCoords);
}

} // namespace

bool KBuildSphere(int slices, int stacks, float radius, KMeshData& mesh)
{
    mesh.Clear();
    if (!GridSizeOk(slices, stacks))
        return false;
    // Safe to multiply as int, since GridSizeOk has limited the product to 65536.
    mesh.VertexCount = (slices + 1) * (stacks + 1);
    std::vector<KVector3> positions, normals;
    std::vector<float> texCoords;
    positions.reserve(static_cast<size_t>(mesh.VertexCount));
    normals.reserve(static_cast<size_t>(mesh.VertexCount));
    texCoords.reserve(2 * static_cast<size_t>(mesh.VertexCount));
    for (int j = 0; j <= stacks; ++j) {
        // Both loops include their end value. With 2 stacks, theta is 0, half of pi and pi: one
        // pole, the equator and the other pole.
        float theta = kPi * static_cast<float>(j) / static_cast<float>(stacks);
        for (int i = 0; i <= slices; ++i) {
            // The last slice repeats the first one's angle a full turn later, but with a texture
            // coordinate of 1 instead of 0, so the texture does not run backwards across the seam.
            float phi = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(slices);
            // This is a point on the unit sphere, so it serves as the normal as it stands and
            // gives the position once scaled by the radius.
            KVector3 n = {std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta)};
            normals.push_back(n);
            positions.push_back(radius * n);
            texCoords.push_back(static_cast<float>(i) / static_cast<float>(slices));
            texCoords.push_back(static_cast<float>(j) / static_cast<float>(stacks));
        }
    }
    AddGridIndices(slices, stacks, mesh.Indices);
    AddLitStreams(mesh, positions, normals, texCoords);
    return true;
}

bool KBuildTorus(int segmentsAroundAxis, int segmentsAroundTube, float innerRadius, float outerRadius,
                 KMeshData& mesh)
{
    mesh.Clear();
    // Columns run around the axis and rows around the tube, matching the across and down arguments
    // of the grid helpers.
    int s = segmentsAroundAxis;
    int t = segmentsAroundTube;
    if (!GridSizeOk(s, t))
        return false;
    mesh.VertexCount = (s + 1) * (t + 1);
    float tube = (outerRadius - innerRadius) / 2.0f;
    std::vector<KVector3> positions, normals;
    std::vector<float> texCoords;
    for (int i = 0; i <= t; ++i) {
        float tubeAngle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(t);
        // Distance from the z axis. With radii 1 and 3 the tube radius is 1, so the ring is 1 at
        // tube angle 0, 2 at a quarter turn and 3 at half a turn.
        float ring = innerRadius + tube * (1.0f - std::cos(tubeAngle));
        for (int j = 0; j <= s; ++j) {
            float axisAngle = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(s);
            positions.push_back({ring * std::sin(axisAngle), -ring * std::cos(axisAngle), tube * std::sin(tubeAngle)});
            // Points away from the centre of the tube, not from the axis: at tube angle 0 it faces
            // the axis. It has unit length and does not depend on the radii.
            normals.push_back({-std::sin(axisAngle) * std::cos(tubeAngle), std::cos(axisAngle) * std::cos(tubeAngle),
                               std::sin(tubeAngle)});
            texCoords.push_back(static_cast<float>(j) / static_cast<float>(s));
            texCoords.push_back(static_cast<float>(i) / static_cast<float>(t));
        }
    }
    AddGridIndices(s, t, mesh.Indices);
    AddLitStreams(mesh, positions, normals, texCoords);
    return true;
}

void KBuildLineGrid(KMeshData& mesh)
{
    // An odd number puts a line on the centre: steps of 1/64 run from 1 at k = 0 through 0 at k =
    // 64 to -1 at k = 128.
    constexpr int kLinesPerDirection = 129;
    mesh.Clear();
    // Two directions with two end points per line; no vertex is shared between lines.
    mesh.VertexCount = 4 * kLinesPerDirection;
    std::vector<KVector3> positions;
    positions.reserve(static_cast<size_t>(mesh.VertexCount));
    for (int k = 0; k < kLinesPerDirection; ++k) {
        float s = 1.0f - static_cast<float>(k) / 64.0f;
        positions.push_back({1.0f, s, 0.0f});
        positions.push_back({-1.0f, s, 0.0f});
    }
    for (int k = 0; k < kLinesPerDirection; ++k) {
        float s = 1.0f - static_cast<float>(k) / 64.0f;
        positions.push_back({s, -1.0f, 0.0f});
        positions.push_back({s, 1.0f, 0.0f});
    }
    std::vector<float> texCoords;
    texCoords.reserve(2 * positions.size());
    for (const KVector3& p : positions) {
        // Maps -1..1 to 0..1, so x = -0.5 gives 0.25.
        texCoords.push_back((p.x + 1.0f) / 2.0f);
        texCoords.push_back((p.y + 1.0f) / 2.0f);
    }
    // The indices add no sharing, but KRenderObject::Draw draws nothing for a line list without an
    // index buffer.
    for (int i = 0; i < mesh.VertexCount; ++i)
        mesh.Indices.push_back(static_cast<uint16_t>(i));
    mesh.AddStream(KUsagePosition, positions);
    mesh.AddStream(KUsageTexCoord0, texCoords);
}
