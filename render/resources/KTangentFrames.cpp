/*
 * Works in two passes: the first notes where each vertex first appears in the indices, the second
 * computes that vertex's frame from the triangle found there. Each vertex reads and rewrites only
 * its own normal, so the order of vertices does not affect the result.
 */
#include "render/resources/KTangentFrames.h"

#include <cmath>
#include <vector>

namespace {

KVector3 NormalizedOrZero(const KVector3& v)
{
    float reciprocal = 1.0f / std::sqrt(KDot(v, v));
    // A zero vector gives 1/0, which is infinite, and ends here.
    if (!std::isfinite(reciprocal))
        return {};
    KVector3 result = v * reciprocal;
    // An infinite component passes the first check: the dot product is infinite, the reciprocal 0,
    // and infinity times 0 is not a number.
    if (!std::isfinite(result.x) || !std::isfinite(result.y) || !std::isfinite(result.z))
        return {};
    return result;
}

// The first whole-triangle index position of each vertex, or -1.
std::vector<int> FirstUses(int vertexCount, const uint16_t* indices, int indexCount)
{
    std::vector<int> first(static_cast<size_t>(vertexCount), -1);
    // Integer division drops the remainder: 8 indices count as 6.
    int wholeTriangles = indexCount / 3 * 3;
    for (int k = 0; k < wholeTriangles; ++k) {
        int v = indices[k];
        if (v < vertexCount && first[static_cast<size_t>(v)] < 0)
            first[static_cast<size_t>(v)] = k;
    }
    return first;
}

struct KFrame {
    KVector3 Tangent;
    KVector3 Binormal;
};

KFrame TriangleFrame(const KVector3* positions, const float* texCoords, int v0, int v1, int v2)
{
    float u0 = texCoords[2 * v0], w0 = texCoords[2 * v0 + 1];
    float du1 = texCoords[2 * v1] - u0, dw1 = texCoords[2 * v1 + 1] - w0;
    float du2 = texCoords[2 * v2] - u0, dw2 = texCoords[2 * v2 + 1] - w0;
    KVector3 e1 = positions[v1] - positions[v0];
    KVector3 e2 = positions[v2] - positions[v0];
    // Texture deltas (1, 0) and (0, 1) give r = 1, so the tangent follows e1 and the binormal e2.
    // A mapping without area divides by zero, and the normalisation below turns the result into
    // zero vectors.
    float r = 1.0f / (dw2 * du1 - dw1 * du2);
    KFrame frame;
    frame.Tangent = NormalizedOrZero(r * (dw2 * e1 - dw1 * e2));
    frame.Binormal = NormalizedOrZero(r * (du1 * e2 - du2 * e1));
    return frame;
}

KFrame Orthogonalize(const KFrame& frame, const KVector3& n)
{
    // Removing the part along n this way relies on n having unit length; a zero normal removes
    // nothing.
    KVector3 t = frame.Tangent - n * KDot(n, frame.Tangent);
    KVector3 b = frame.Binormal - n * KDot(n, frame.Binormal) - t * KDot(t, frame.Binormal);
    return {NormalizedOrZero(t), NormalizedOrZero(b)};
}

} // namespace

void KComputeTangentFrames(const KVector3* positions, KVector3* normals, const float* texCoords, int vertexCount,
                           const uint16_t* indices, int indexCount, KVector3* tangents, KVector3* binormals)
{
    if (vertexCount < 1)
        return;
    std::vector<int> first = FirstUses(vertexCount, indices, indexCount);
    for (int v = 0; v < vertexCount; ++v) {
        tangents[v] = {};
        if (binormals)
            binormals[v] = {};
        int k = first[static_cast<size_t>(v)];
        if (k < 0)
            continue;
        // For k = 7 the triangle starts at 6, and the corners after v are at positions 8 and 6,
        // which keeps the winding.
        int base = k - k % 3;
        int v1 = indices[base + (k % 3 + 1) % 3];
        int v2 = indices[base + (k % 3 + 2) % 3];
        if (v1 >= vertexCount || v2 >= vertexCount)
            continue;
        KFrame frame = TriangleFrame(positions, texCoords, v, v1, v2);
        // Must come before the orthogonalisation, which needs the unit normal.
        normals[v] = NormalizedOrZero(normals[v]);
        frame = Orthogonalize(frame, normals[v]);
        tangents[v] = frame.Tangent;
        if (binormals)
            binormals[v] = frame.Binormal;
    }
}
