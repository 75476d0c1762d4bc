// The two tube meshes: rings, vertices, texture coordinates, indices and
// tangent frames, checked at named rings and segments.
#include "game/FlumeTube.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TubeVertexCase {
    FlumeTube::Kind Kind;
    int Ring, Segment;
    KVector3 Position, Normal;
    float U, V;
};

constexpr float kHalfRoot2 = 0.70710678f;

// theta = 2 pi j / 96: j = 24 is a quarter turn, 48 a half turn, 96 a whole one.
const TubeVertexCase kVertexCases[] = {
    {FlumeTube::Kind::Inner, 0, 0, {0, -0.5f, 0}, {0, -1, 0}, 0.0f, 0.0f},
    {FlumeTube::Kind::Inner, 0, 24, {0, 0, 0.5f}, {0, 0, 1}, 4.0f, 0.0f},
    {FlumeTube::Kind::Inner, 2, 48, {50, 0.5f, 0}, {0, 1, 0}, 8.0f, 200.0f},
    {FlumeTube::Kind::Inner, 4, 12, {100, -0.5f * kHalfRoot2, 0.5f * kHalfRoot2}, {0, -kHalfRoot2, kHalfRoot2},
     2.0f, 400.0f},
    {FlumeTube::Kind::Inner, 3, 96, {75, -0.5f, 0}, {0, -1, 0}, 16.0f, 300.0f},
    {FlumeTube::Kind::Outer, 0, 0, {0, 0.8f, 0}, {0, 1, 0}, 0.0f, 0.0f},
    {FlumeTube::Kind::Outer, 1, 24, {25, 0, 0.725f}, {0, 0, 1}, 8.0f, 100.0f},
    {FlumeTube::Kind::Outer, 2, 72, {50, 0, -0.65f}, {0, 0, -1}, 24.0f, 200.0f},
    {FlumeTube::Kind::Outer, 4, 96, {100, 0.5f, 0}, {0, 1, 0}, 32.0f, 400.0f},
};

void ExpectNear(const KVector3& expected, const KVector3& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(FlumeTube, VerticesSitOnTheirRingsWithTheirNormalsAndTextureCoordinates)
{
    KMeshData meshes[2];
    FlumeTube::BuildMesh(FlumeTube::Kind::Inner, meshes[0]);
    FlumeTube::BuildMesh(FlumeTube::Kind::Outer, meshes[1]);
    for (const TubeVertexCase& c : kVertexCases) {
        const KMeshData& mesh = meshes[c.Kind == FlumeTube::Kind::Inner ? 0 : 1];
        SCOPED_TRACE((c.Kind == FlumeTube::Kind::Inner ? "inner ring " : "outer ring ") + std::to_string(c.Ring) +
                     " segment " + std::to_string(c.Segment));
        const size_t v = size_t(97 * c.Ring + c.Segment);
        ExpectNear(c.Position, mesh.GetVectors(0)[v], 1e-5f);
        ExpectNear(c.Normal, mesh.GetVectors(1)[v], 1e-5f);
        EXPECT_NEAR(c.U, mesh.GetPairs(4)[2 * v], 1e-5f);
        EXPECT_FLOAT_EQ(c.V, mesh.GetPairs(4)[2 * v + 1]);
    }
}

TEST(FlumeTube, StreamsAreInTheOrderTheEffectsRead)
{
    KMeshData mesh;
    FlumeTube::BuildMesh(FlumeTube::Kind::Inner, mesh);
    EXPECT_EQ(485, mesh.VertexCount);
    const int hints[] = {KUsagePosition, KUsageNormal, KUsageTangent, KUsageBinormal, KUsageTexCoord0};
    ASSERT_EQ(5u, mesh.Streams.size());
    for (size_t s = 0; s < 5; ++s)
        EXPECT_EQ(hints[s], mesh.Streams[s].UsageHint) << s;
}

TEST(FlumeTube, IndicesJoinEachRingToTheNextInTwoTrianglesASegment)
{
    KMeshData mesh;
    FlumeTube::BuildMesh(FlumeTube::Kind::Outer, mesh);
    ASSERT_EQ(2304u, mesh.Indices.size());
    struct QuadCase {
        int Ring, Segment;
    };
    for (QuadCase q : {QuadCase{0, 0}, QuadCase{0, 95}, QuadCase{2, 40}, QuadCase{3, 95}}) {
        const size_t at = size_t((q.Ring * 96 + q.Segment) * 6);
        const int i = 97 * q.Ring + q.Segment;
        const int expected[6] = {i, i + 97, i + 98, i, i + 98, i + 1};
        for (int corner = 0; corner < 6; ++corner)
            EXPECT_EQ(expected[corner], mesh.Indices[at + size_t(corner)]) << q.Ring << "/" << q.Segment;
    }
    // The last index reaches the last vertex and nothing beyond.
    EXPECT_EQ(484, *std::max_element(mesh.Indices.begin(), mesh.Indices.end()));
}

// The tangent follows the texture's u round the tube and the binormal its v
// along it; both are unit length and at right angles to the normal.
TEST(FlumeTube, TangentFramesFollowTheTextureRoundAndAlongTheTube)
{
    for (FlumeTube::Kind kind : {FlumeTube::Kind::Inner, FlumeTube::Kind::Outer}) {
        KMeshData mesh;
        FlumeTube::BuildMesh(kind, mesh);
        std::vector<KVector3> positions = mesh.GetVectors(0), normals = mesh.GetVectors(1);
        std::vector<KVector3> tangents = mesh.GetVectors(2), binormals = mesh.GetVectors(3);
        for (int v : {0, 30, 97 + 50, 3 * 97 + 95}) {
            SCOPED_TRACE(v);
            const KVector3& t = tangents[size_t(v)];
            const KVector3& b = binormals[size_t(v)];
            const KVector3& n = normals[size_t(v)];
            EXPECT_NEAR(1.0f, std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z), 1e-4f);
            EXPECT_NEAR(1.0f, std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z), 1e-4f);
            EXPECT_NEAR(0.0f, t.x * n.x + t.y * n.y + t.z * n.z, 1e-3f);
            EXPECT_NEAR(0.0f, b.x * n.x + b.y * n.y + b.z * n.z, 1e-3f);
            // Along the tube is +x, where v grows.
            EXPECT_NEAR(1.0f, b.x, 1e-2f);
            // Round the tube is the direction to the next vertex of the ring.
            const KVector3& p = positions[size_t(v)];
            const KVector3& next = positions[size_t(v + 1)];
            KVector3 round{next.x - p.x, next.y - p.y, next.z - p.z};
            EXPECT_GT(t.x * round.x + t.y * round.y + t.z * round.z, 0.0f);
        }
    }
}

} // namespace
