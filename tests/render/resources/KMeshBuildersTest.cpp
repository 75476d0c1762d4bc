/*
 * Checks the geometry that the sphere, torus and line grid builders write into a KMeshData. Counts
 * and stream layout are compared over a table of sizes, then single vertices are picked out by row
 * and column to pin down orientation, winding and texture mapping. Sphere and torus vertices lie
 * in rows of one more than the number of segments, because the seam vertex is stored twice. The
 * streams are read by position, in the order that the first test fixes.
 */
#include "render/resources/KMeshBuilders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kTolerance = 1e-5f;

void ExpectNear(const KVector3& expected, const KVector3& actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, kTolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, kTolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, kTolerance) << what;
}

// Across and Around are the two segment counts. Vertices come to (Across + 1) * (Around + 1) and
// indices to 6 * Across * Around: 32 x 16 gives 33 * 17 = 561 and 6 * 512 = 3072.
struct KCountCase {
    const char* Name;
    bool Torus;
    int Across;
    int Around;
    int Vertices;
    int Indices;
};

TEST(MeshBuilders, SphereAndTorusCountsAndStreams)
{
    // The 255 x 255 sphere has 256 * 256 = 65536 vertices, the most that 16-bit indices can
    // address.
    const KCountCase cases[] = {
        {"sphere 32 x 16", false, 32, 16, 561, 3072},
        {"sphere 3 x 2", false, 3, 2, 12, 36},
        {"sphere 1 x 1", false, 1, 1, 4, 6},
        {"sphere at the 16-bit limit", false, 255, 255, 65536, 390150},
        {"torus 16 x 8", true, 16, 8, 153, 768},
        {"torus 48 x 12", true, 48, 12, 637, 3456},
    };
    for (const KCountCase& c : cases) {
        KMeshData mesh;
        bool built = c.Torus ? KBuildTorus(c.Across, c.Around, 0.5f, 1.0f, mesh)
                             : KBuildSphere(c.Across, c.Around, 1.0f, mesh);
        ASSERT_TRUE(built) << c.Name;
        EXPECT_EQ(c.Vertices, mesh.VertexCount) << c.Name;
        EXPECT_EQ(static_cast<size_t>(c.Indices), mesh.Indices.size()) << c.Name;
        ASSERT_EQ(4u, mesh.Streams.size()) << c.Name;
        const int hints[4] = {KUsagePosition, KUsageNormal, KUsageTangent, KUsageTexCoord0};
        const int strides[4] = {12, 12, 12, 8};
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(hints[s], mesh.Streams[s].UsageHint) << c.Name;
            EXPECT_EQ(strides[s], mesh.Streams[s].Stride) << c.Name;
            EXPECT_EQ(static_cast<size_t>(c.Vertices) * strides[s], mesh.Streams[s].Data.size()) << c.Name;
            EXPECT_FALSE(mesh.Streams[s].Dynamic) << c.Name;
        }
        // The assertion stops at the first bad index instead of reporting thousands.
        for (uint16_t index : mesh.Indices)
            ASSERT_LT(index, c.Vertices) << c.Name;
    }
}

TEST(MeshBuilders, SizesWithNoSegmentsOrPastSixteenBitIndicesAreRefused)
{
    KMeshData mesh;
    EXPECT_FALSE(KBuildSphere(0, 4, 1.0f, mesh));
    EXPECT_FALSE(KBuildSphere(4, 0, 1.0f, mesh));
    EXPECT_FALSE(KBuildSphere(-3, 4, 1.0f, mesh));
    // One segment more than the limit: 257 * 256 = 65792 vertices.
    EXPECT_FALSE(KBuildSphere(256, 255, 1.0f, mesh));
    EXPECT_FALSE(KBuildTorus(4, 0, 0.5f, 1.0f, mesh));
    EXPECT_FALSE(KBuildTorus(70000, 1, 0.5f, 1.0f, mesh));
    // All the refused calls share one mesh, so this shows that none of them left anything in it.
    EXPECT_EQ(0, mesh.VertexCount);
    EXPECT_TRUE(mesh.Streams.empty());
}

TEST(MeshBuilders, SphereVerticesRunFromTheTopPoleAroundZ)
{
    const float r = 2.5f;
    KMeshData mesh;
    ASSERT_TRUE(KBuildSphere(32, 16, r, mesh));
    std::vector<KVector3> positions = mesh.GetVectors(0);
    std::vector<KVector3> tangents = mesh.GetVectors(2);
    std::vector<float> uv = mesh.GetPairs(3);
    // A row holds 33 vertices for 32 slices. At the poles the whole row falls on one point, and
    // the bottom row starts at 16 * 33.
    for (int i = 0; i <= 32; ++i) {
        ExpectNear({0, 0, r}, positions[i], "top row " + std::to_string(i));
        ExpectNear({0, 0, -r}, positions[16 * 33 + i], "bottom row " + std::to_string(i));
    }
    for (const KVector3& p : positions)
        ASSERT_NEAR(r, std::sqrt(KDot(p, p)), kTolerance);
    // Row 8 of 16 lies half way down, and 8 slices of 32 make a quarter turn, from +x to +y.
    const int equator = 8 * 33;
    ExpectNear({r, 0, 0}, positions[equator], "equator at slice 0");
    ExpectNear({0, r, 0}, positions[equator + 8], "equator at slice 8");
    ExpectNear({0, 1, 0}, tangents[equator], "tangent follows u around z");
    // Slice 8 of 32 gives u = 0.25, and row 8 of 16 gives v = 0.5.
    EXPECT_FLOAT_EQ(0.25f, uv[2 * (equator + 8)]);
    EXPECT_FLOAT_EQ(0.5f, uv[2 * (equator + 8) + 1]);
    // Adding 33 moves one row down, so the quad 0, 33, 34, 1 is split along the diagonal from 0 to
    // 34.
    const uint16_t firstQuad[6] = {0, 33, 34, 0, 34, 1};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(firstQuad[k], mesh.Indices[k]) << k;
}

TEST(MeshBuilders, TorusStartsAtTheInnerRadiusFacingTheAxisAndReachesTheOuter)
{
    KMeshData mesh;
    // The radii are the inner and outer edges of the ring, so the tube radius is (1 - 0.61) / 2 =
    // 0.195.
    ASSERT_TRUE(KBuildTorus(24, 16, 0.61f, 1.0f, mesh));
    std::vector<KVector3> positions = mesh.GetVectors(0);
    std::vector<KVector3> normals = mesh.GetVectors(1);
    ExpectNear({0, -0.61f, 0}, positions[0], "first vertex on the inner radius");
    ExpectNear({0, 1, 0}, normals[0], "first normal toward the axis");
    float farthest = 0.0f;
    float highest = 0.0f;
    for (const KVector3& p : positions) {
        // Distance from the z axis, leaving height out.
        farthest = std::fmax(farthest, std::sqrt(p.x * p.x + p.y * p.y));
        highest = std::fmax(highest, p.z);
    }
    EXPECT_NEAR(1.0f, farthest, kTolerance);
    EXPECT_NEAR(0.195f, highest, kTolerance) << "the tube radius";
    // Rows go round the tube, 25 vertices each for 24 segments, so row 8 of 16 is opposite the
    // start.
    ExpectNear({0, -1.0f, 0}, positions[8 * 25], "half way round the tube, on the outer radius");
    ExpectNear({0.61f, 0, 0}, positions[6], "a quarter round the axis");
}

TEST(MeshBuilders, LineGridIsHorizontalThenVerticalLinesInOrder)
{
    KMeshData mesh;
    KBuildLineGrid(mesh);
    // 129 lines each way with 2 vertices each: 2 * 129 * 2 = 516.
    ASSERT_EQ(516, mesh.VertexCount);
    ASSERT_EQ(516u, mesh.Indices.size());
    for (int i = 0; i < 516; ++i)
        ASSERT_EQ(i, mesh.Indices[i]);
    ASSERT_EQ(2u, mesh.Streams.size());
    EXPECT_EQ(KUsagePosition, mesh.Streams[0].UsageHint);
    EXPECT_EQ(KUsageTexCoord0, mesh.Streams[1].UsageHint);
    std::vector<KVector3> p = mesh.GetVectors(0);
    std::vector<float> uv = mesh.GetPairs(1);
    // Lines are 1/64 apart, starting from 1. Vertical lines begin at vertex 258, so vertex 386
    // starts the 65th of them, at x = 1 - 64/64 = 0.
    struct {
        int Vertex;
        KVector3 Position;
    } samples[] = {{0, {1, 1, 0}},      {1, {-1, 1, 0}},    {2, {1, 63.0f / 64.0f, 0}}, {257, {-1, -1, 0}},
                   {258, {1, -1, 0}},   {259, {1, 1, 0}},   {386, {0, -1, 0}},          {515, {-1, 1, 0}}};
    for (const auto& s : samples) {
        ExpectNear(s.Position, p[s.Vertex], "vertex " + std::to_string(s.Vertex));
        // Texture coordinates map -1..1 to 0..1, so y = 63/64 gives v = 127/128.
        EXPECT_FLOAT_EQ((s.Position.x + 1) / 2, uv[2 * s.Vertex]) << s.Vertex;
        EXPECT_FLOAT_EQ((s.Position.y + 1) / 2, uv[2 * s.Vertex + 1]) << s.Vertex;
    }
}

} // namespace
