/*
 * Runs KComputeTangentFrames over a small quad and checks the tangents, binormals and normals it
 * writes. Each test changes some of KQuad's arrays, calls Compute() and reads the results from the
 * same object. Normals are both input and output, so a second Compute() starts from those the
 * first one wrote.
 */
#include "render/resources/KTangentFrames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void ExpectNear(const KVector3& expected, const KVector3& actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-6f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-6f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-6f) << what;
}

// A unit quad in the xy plane as two triangles, plus a fifth vertex no triangle uses.
struct KQuad {
    std::vector<KVector3> Positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}};
    // Different lengths show that the normals of used vertices are normalised in place.
    std::vector<KVector3> Normals = {{0, 0, 2}, {0, 0, 3}, {0, 0, 1}, {0, 0, 0.5f}, {0, 0, 5}};
    std::vector<float> TexCoords = {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f};
    std::vector<uint16_t> Indices = {0, 1, 2, 0, 2, 3};
    // Starting from 9 rather than 0 proves that an expected zero was really written.
    std::vector<KVector3> Tangents = std::vector<KVector3>(5, {9, 9, 9});
    std::vector<KVector3> Binormals = std::vector<KVector3>(5, {9, 9, 9});

    void Compute()
    {
        KComputeTangentFrames(Positions.data(), Normals.data(), TexCoords.data(), 5, Indices.data(),
                              static_cast<int>(Indices.size()), Tangents.data(), Binormals.data());
    }
};

// A texture mapping and the frame that vertices 0 to 3 must all get from it; the fifth pair of
// coordinates belongs to the unused vertex.
struct KQuadCase {
    const char* Name;
    std::vector<float> TexCoords;
    KVector3 Tangent;
    KVector3 Binormal;
};

TEST(TangentFrames, AQuadsFrameFollowsItsTextureMapping)
{
    const KQuadCase cases[] = {
        {"u along x, v along y", {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"u mirrored", {1, 0, 0, 0, 0, 1, 1, 1, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
        {"v along x, u along y", {0, 0, 0, 1, 1, 1, 1, 0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
        {"no texture area", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const KQuadCase& c : cases) {
        KQuad quad;
        quad.TexCoords = c.TexCoords;
        quad.Compute();
        for (int v = 0; v < 4; ++v) {
            ExpectNear(c.Tangent, quad.Tangents[v], std::string(c.Name) + " tangent " + std::to_string(v));
            ExpectNear(c.Binormal, quad.Binormals[v], std::string(c.Name) + " binormal " + std::to_string(v));
            // This holds even for the case with no texture area, where tangent and binormal are
            // zero.
            ExpectNear({0, 0, 1}, quad.Normals[v], std::string(c.Name) + " normal written back normalised");
        }
    }
}

TEST(TangentFrames, AVertexUsedByNoTriangleKeepsZeroFrameAndItsNormal)
{
    KQuad quad;
    quad.Compute();
    ExpectNear({0, 0, 0}, quad.Tangents[4], "tangent");
    ExpectNear({0, 0, 0}, quad.Binormals[4], "binormal");
    ExpectNear({0, 0, 5}, quad.Normals[4], "normal untouched");
}

TEST(TangentFrames, TheTangentIsMadePerpendicularToATiltedNormal)
{
    KQuad quad;
    const float s = 0.70710678f;
    // The normal leans 45 degrees toward x. Taking its part out of the x axis leaves (0.5, 0,
    // -0.5), which normalises to (s, 0, -s); the y axis is already perpendicular and stays the
    // binormal.
    quad.Normals[0] = {s, 0, s};
    quad.Compute();
    ExpectNear({s, 0, -s}, quad.Tangents[0], "tangent");
    ExpectNear({0, 1, 0}, quad.Binormals[0], "binormal");
}

TEST(TangentFrames, OnlyTheFirstTriangleOfAVertexCounts)
{
    KQuad quad;
    // Vertex 0's first triangle is now one whose u runs along y.
    quad.Indices = {0, 3, 2, 0, 1, 2};
    // From vertex 0 to 3 u rises by 1 along y. Triangle 0, 1, 2 has no texture area, as vertices 0
    // and 1 share coordinates, so its frame would be zero if it replaced the first.
    quad.TexCoords = {0, 0, 0, 0, 1, 1, 1, 0, 0, 0};
    quad.Compute();
    ExpectNear({0, 1, 0}, quad.Tangents[0], "from triangle 0, 3, 2");
}

TEST(TangentFrames, TrailingIndicesAndIndicesPastTheVerticesAreIgnored)
{
    KQuad quad;
    quad.Indices = {0, 1, 2, 3, 4};    // 3 and 4 do not make a triangle
    quad.Compute();
    ExpectNear({1, 0, 0}, quad.Tangents[0], "whole triangle");
    ExpectNear({0, 0, 0}, quad.Tangents[3], "partial triangle");
    // Only 5 vertices exist, so index 700 rules out the whole triangle, including its valid
    // corners.
    quad.Indices = {3, 0, 700};
    // The run above already left zero at vertex 3, so without this refill the last check would
    // prove nothing.
    quad.Tangents.assign(5, {9, 9, 9});
    quad.Compute();
    ExpectNear({0, 0, 0}, quad.Tangents[3], "a corner past the vertices");
}

} // namespace
