/*
 * Serialises small meshes to bytes in memory, reads them back through KReadMeshFile and compares
 * the result with what was written. Most tests take Quad(), change a few fields and let Bytes()
 * produce the file, so each case differs from a readable mesh only by its own edit. The accepting
 * tests go through Read(), while the table of broken files calls the reader directly because it
 * also shortens the bytes. A refused file must give an error text and leave the output mesh empty.
 */
#include "render/formats/KMeshFile.h"
#include "tests/render/ResourceFileWriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>

namespace {

// A lit quad: positions, unnormalised normals, texture coordinates.
KTestMesh Quad()
{
    // The normals have length 2, which makes the two reading modes tell apart: without tangents
    // the bytes come back unchanged, with tangents each normal comes back with length 1.
    KTestMesh mesh;
    mesh.VertexCount = 4;
    mesh.Indices = {0, 1, 2, 0, 2, 3};
    mesh.Streams = {
        {KUsagePosition, KTestFloats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0})},
        {KUsageNormal, KTestFloats({0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 2})},
        {KUsageTexCoord0, KTestFloats({0, 0, 1, 0, 1, 1, 0, 1})},
    };
    return mesh;
}

bool Read(const KTestMesh& file, KMeshData& mesh, std::string& error)
{
    // The bytes live only for this call, so the checks made afterwards rely on the mesh holding
    // its own data.
    std::vector<uint8_t> bytes = file.Bytes();
    return KReadMeshFile(bytes.data(), bytes.size(), mesh, error);
}

TEST(MeshFile, StreamsAndIndicesReadAsStored)
{
    for (uint8_t major : {1, 2, 3}) {
        KTestMesh file = Quad();
        file.Major = major;
        // With GenerateTangents left alone, the three stored streams are all that may come back.
        file.Minor = 0; // no tangent byte, whatever the major version
        KMeshData mesh;
        std::string error;
        ASSERT_TRUE(Read(file, mesh, error)) << int(major) << ": " << error;
        EXPECT_EQ(4, mesh.VertexCount);
        EXPECT_EQ(file.Indices, mesh.Indices);
        ASSERT_EQ(3u, mesh.Streams.size());
        for (size_t s = 0; s < 3; ++s) {
            EXPECT_EQ(file.Streams[s].UsageHint, mesh.Streams[s].UsageHint);
            EXPECT_EQ(file.Streams[s].Data, mesh.Streams[s].Data);
            EXPECT_FALSE(mesh.Streams[s].Dynamic);
        }
    }
}

TEST(MeshFile, EveryUsageHintUpToTwelveGetsItsElementSize)
{
    KTestMesh file;
    file.Major = 1;
    file.VertexCount = 2;
    // Two vertices allow only the indices 0 and 1, so the single triangle repeats a corner to stay
    // in range.
    file.Indices = {0, 1, 1};
    for (int hint = 0; hint <= 12; ++hint) {
        size_t size = static_cast<size_t>(KUsageHintElementSize(hint));
        // Each stream is filled with its own hint value, so data read from the wrong offset or
        // given to the wrong stream fails the comparison below.
        file.Streams.push_back({hint, std::vector<uint8_t>(2 * size, static_cast<uint8_t>(hint))});
    }
    KMeshData mesh;
    std::string error;
    ASSERT_TRUE(Read(file, mesh, error)) << error;
    ASSERT_EQ(13u, mesh.Streams.size());
    // Bytes per vertex by hint: 0 to 3 take 12, 4 takes 4, and 5 to 12 take 8.
    const int strides[13] = {12, 12, 12, 12, 4, 8, 8, 8, 8, 8, 8, 8, 8};
    for (int hint = 0; hint <= 12; ++hint) {
        EXPECT_EQ(strides[hint], mesh.Streams[hint].Stride) << hint;
        EXPECT_EQ(file.Streams[hint].Data, mesh.Streams[hint].Data) << hint;
    }
}

TEST(MeshFile, GeneratedTangentsComeAsOneMoreStreamAndNormalsAreNormalised)
{
    KTestMesh file = Quad();
    file.GenerateTangents = true;
    KMeshData mesh;
    std::string error;
    ASSERT_TRUE(Read(file, mesh, error)) << error;
    ASSERT_EQ(4u, mesh.Streams.size());
    EXPECT_EQ(KUsageTangent, mesh.Streams[3].UsageHint);
    // GetVectors takes the stream's position in the mesh, not its usage hint: 1 is the stored
    // normals and 3 the stream added after the three from the file.
    std::vector<KVector3> normals = mesh.GetVectors(1);
    std::vector<KVector3> tangents = mesh.GetVectors(3);
    for (int v = 0; v < 4; ++v) {
        EXPECT_FLOAT_EQ(1.0f, normals[v].z) << v;
        // In Quad() u grows with x and v with y, so the tangent is the x axis.
        EXPECT_FLOAT_EQ(1.0f, tangents[v].x) << v;
        EXPECT_FLOAT_EQ(0.0f, tangents[v].y) << v;
    }
}

TEST(MeshFile, SixteenStreamsFitAndFifteenWithTangents)
{
    // The limit of 16 counts the generated stream too: 15 stored plus 1 for tangents, or 16 stored
    // without.
    for (bool tangents : {false, true}) {
        KTestMesh file = Quad();
        file.GenerateTangents = tangents;
        while (file.Streams.size() < (tangents ? 15u : 16u))
            file.Streams.push_back({KUsageColor, std::vector<uint8_t>(16, 0x55)});
        KMeshData mesh;
        std::string error;
        ASSERT_TRUE(Read(file, mesh, error)) << error;
        EXPECT_EQ(16u, mesh.Streams.size());
    }
}

// One way to spoil the quad. Change edits the mesh before it is serialised; CutBytes then drops
// bytes from the end, and KeepBytes caps the length that is left.
struct KBrokenMesh {
    const char* Name;
    std::function<void(KTestMesh&)> Change;
    size_t CutBytes = 0;
    // The largest size means no cap, as the smaller of the two lengths is used.
    size_t KeepBytes = SIZE_MAX;
};

// Pads with 16-byte streams, 4 bytes for each of the quad's 4 vertices, so that the stream total
// is the only thing wrong.
void AddColorStreams(KTestMesh& m, size_t total)
{
    while (m.Streams.size() < total)
        m.Streams.push_back({KUsageColor, std::vector<uint8_t>(16, 0)});
}

TEST(MeshFile, BrokenAndHostileFilesGiveAnErrorAndNoMesh)
{
    const KBrokenMesh cases[] = {
        {"empty", [](KTestMesh&) {}, 0, 0},
        {"header cut short", [](KTestMesh&) {}, 0, 21},
        {"index size 4", [](KTestMesh& m) { m.IndexSize = 4; }},
        {"index size 0", [](KTestMesh& m) { m.IndexSize = 0; }},
        {"17 streams", [](KTestMesh& m) { AddColorStreams(m, 17); }},
        {"16 streams and tangents", [](KTestMesh& m) {
             m.GenerateTangents = true;
             // Sixteen stored streams are accepted alone, but the generated one would be the
             // seventeenth.
             AddColorStreams(m, 16);
         }},
        {"no streams", [](KTestMesh& m) { m.Streams.clear(); }},
        {"negative stream count", [](KTestMesh& m) { m.StreamCount = -1000; }},
        {"stream count past the records", [](KTestMesh& m) { m.StreamCount = 4; }},
        {"usage hint 13", [](KTestMesh& m) { m.Streams[2].UsageHint = 13; }},
        {"usage hint 14", [](KTestMesh& m) { m.Streams[2].UsageHint = 14; }},
        {"usage hint -1", [](KTestMesh& m) { m.Streams[0].UsageHint = -1; }},
        {"usage hint huge", [](KTestMesh& m) { m.Streams[0].UsageHint = INT_MAX; }},
        {"negative vertex count", [](KTestMesh& m) { m.VertexCount = -4; }},
        {"no vertices", [](KTestMesh& m) { m.VertexCount = 0; }},
        {"vertex count past the data", [](KTestMesh& m) { m.VertexCount = 5; }},
        {"vertex count whose streams overflow 32 bits", [](KTestMesh& m) { m.VertexCount = INT_MAX; }},
        {"negative index count", [](KTestMesh& m) { m.IndexCount = -6; }},
        {"most negative index count", [](KTestMesh& m) { m.IndexCount = INT_MIN; }},
        {"index count past the data", [](KTestMesh& m) { m.IndexCount = INT_MAX; }},
        {"index equal to the vertex count", [](KTestMesh& m) { m.Indices[4] = 4; }},
        {"index far past the vertices", [](KTestMesh& m) { m.Indices[0] = 65535; }},
        {"last stream one byte short", [](KTestMesh&) {}, 1},
        {"tangents without normals", [](KTestMesh& m) {
             m.GenerateTangents = true;
             // Relabelling keeps the stream and its data in the file, so only the normal hint is
             // missing.
             m.Streams[1].UsageHint = KUsageBinormal;
         }},
        {"tangents without texture coordinates", [](KTestMesh& m) {
             m.GenerateTangents = true;
             // The texture coordinates are the last stream of the quad.
             m.Streams.pop_back();
         }},
    };
    for (const KBrokenMesh& c : cases) {
        KTestMesh file = Quad();
        c.Change(file);
        std::vector<uint8_t> bytes = file.Bytes();
        // For example, a KeepBytes of 0 gives an empty file, and a CutBytes of 1 removes just the
        // last byte.
        bytes.resize(std::min(c.KeepBytes, bytes.size() - c.CutBytes));
        KMeshData mesh;
        // A count set beforehand shows that a failed read clears the mesh rather than leaving it
        // as it was.
        mesh.VertexCount = 99;
        std::string error;
        EXPECT_FALSE(KReadMeshFile(bytes.data(), bytes.size(), mesh, error)) << c.Name;
        EXPECT_FALSE(error.empty()) << c.Name;
        EXPECT_EQ(0, mesh.VertexCount) << c.Name;
        EXPECT_TRUE(mesh.Streams.empty()) << c.Name;
        EXPECT_TRUE(mesh.Indices.empty()) << c.Name;
    }
}

} // namespace
