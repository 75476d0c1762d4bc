/*
 * Decodes a mesh file in the order its bytes lie: header, indices, then streams, with a tangent
 * stream computed at the end if the header asks for one. Each step takes the same reader, which
 * carries the position forward, so the steps cannot be reordered. A step that fails sets the error
 * text and returns false, which ends the read. The result is built in a local mesh and handed over
 * once everything has passed.
 */
#include "render/formats/KMeshFile.h"

#include "base/KText.h"
#include "base/KByteReader.h"
#include "render/resources/KTangentFrames.h"

#include <cstring>

namespace {

constexpr int kIndexSize = 2;
constexpr int kMaxFileUsageHint = KUsageTexCoordLast;

struct KMeshHeader {
    int Major = 0;
    int Minor = 0;
    int32_t StreamCount = 0;
    int32_t VertexCount = 0;
    int32_t IndexCount = 0;
    bool GenerateTangents = false;
    int32_t IndexSize = 0;
};

// The fields are read without a test after each one; a single Ok check at the end covers them all,
// so no field may be used before it.
bool ReadHeader(KByteReader& reader, KMeshHeader& header, std::string& error)
{
    reader.Skip(4); // magic
    header.Major = reader.U8();
    header.Minor = reader.U8();
    reader.Skip(2);
    header.StreamCount = reader.I32();
    header.VertexCount = reader.I32();
    header.IndexCount = reader.I32();
    // The byte arrived with version 2.1; the test is on both numbers, as the
    // files were written.
    if (header.Major >= 2 && header.Minor >= 1)
        header.GenerateTangents = reader.U8() != 0;
    // This field has no fixed offset: it sits at byte 20 without the tangent byte and at byte 21
    // with it. Version 3.0 has no such byte, because its minor number is below 1.
    header.IndexSize = reader.I32();
    if (!reader.Ok()) {
        error = "mesh file too short for its header";
        return false;
    }
    return true;
}

// The later steps rely on these limits: they cast the counts to size_t, which would turn a
// negative one into a huge size.
bool CheckHeader(const KMeshHeader& header, std::string& error)
{
    if (header.IndexSize != kIndexSize) {
        error = KFormatString("mesh index size %d (only 2)", header.IndexSize);
        return false;
    }
    // Generated tangents take a stream slot of their own, so the file may then bring 15 streams
    // instead of 16.
    int maxStreams = header.GenerateTangents ? KMeshMaxStreams - 1 : KMeshMaxStreams;
    if (header.StreamCount < 1 || header.StreamCount > maxStreams) {
        error = KFormatString("mesh stream count %d (1 to %d%s)", header.StreamCount, maxStreams,
                              header.GenerateTangents ? " when tangents are added" : "");
        return false;
    }
    if (header.VertexCount < 1 || header.IndexCount < 0) {
        error = KFormatString("mesh vertex count %d or index count %d out of range", header.VertexCount,
                              header.IndexCount);
        return false;
    }
    return true;
}

bool ReadIndices(KByteReader& reader, const KMeshHeader& header, KMeshData& mesh, std::string& error)
{
    size_t count = static_cast<size_t>(header.IndexCount);
    // Tested before the resize, so a false count cannot cause a large allocation. With 9 bytes
    // left, 9 / 2 = 4 indices fit and a count of 5 is refused.
    if (count > reader.Remaining() / kIndexSize) {
        error = KFormatString("mesh file ends inside its %d indices", header.IndexCount);
        return false;
    }
    mesh.Indices.resize(count);
    for (size_t i = 0; i < count; ++i) {
        uint16_t index = reader.U16();
        // With 100 vertices the highest index accepted is 99. A larger one would make a draw or
        // the tangent computation reach past the vertex data.
        if (index >= header.VertexCount) {
            error = KFormatString("mesh index %zu is %u, past the %d vertices", i, index, header.VertexCount);
            return false;
        }
        mesh.Indices[i] = index;
    }
    return true;
}

// Needs mesh.VertexCount to be set already, since both the size check and the copy in AddStream
// use it.
bool ReadStream(KByteReader& reader, int number, KMeshData& mesh, std::string& error)
{
    int32_t hint = reader.I32();
    reader.Skip(4);
    if (!reader.Ok()) {
        error = KFormatString("mesh file ends before stream %d", number);
        return false;
    }
    if (hint < 0 || hint > kMaxFileUsageHint) {
        error = KFormatString("mesh stream %d has usage hint %d (0 to %d)", number, hint, kMaxFileUsageHint);
        return false;
    }
    // The hint check above must come first: hints 0 to 12 give sizes of 12, 4 or 8, while a hint
    // outside the known range gives 0 and the next line would divide by it.
    size_t elementSize = static_cast<size_t>(KUsageHintElementSize(hint));
    if (static_cast<size_t>(mesh.VertexCount) > reader.Remaining() / elementSize) {
        error = KFormatString("mesh file ends inside stream %d", number);
        return false;
    }
    const uint8_t* data = reader.Take(static_cast<size_t>(mesh.VertexCount) * elementSize);
    // AddStream copies the bytes, so the mesh does not depend on the file's buffer after the read.
    mesh.AddStream(hint, data, static_cast<int>(elementSize));
    return true;
}

// The hints also fix the element sizes, so passing this test means GetVectors and GetPairs return
// full arrays for streams 0, 1 and 2 rather than empty ones. Any of the texture coordinate hints,
// 5 to 12, will do for stream 2.
bool CanGenerateTangents(const KMeshData& mesh)
{
    return mesh.Streams.size() >= 3 && mesh.Streams[0].UsageHint == KUsagePosition &&
           mesh.Streams[1].UsageHint == KUsageNormal && mesh.Streams[2].UsageHint >= KUsageTexCoord0 &&
           mesh.Streams[2].UsageHint <= KUsageTexCoordLast;
}

// Call it after CanGenerateTangents has accepted the mesh and after the indices are read, as the
// frames are computed over the triangles.
void AddTangentStream(KMeshData& mesh)
{
    std::vector<KVector3> positions = mesh.GetVectors(0);
    std::vector<KVector3> normals = mesh.GetVectors(1);
    std::vector<float> texCoords = mesh.GetPairs(2);
    std::vector<KVector3> tangents(positions.size());
    KComputeTangentFrames(positions.data(), normals.data(), texCoords.data(), mesh.VertexCount, mesh.Indices.data(),
                          static_cast<int>(mesh.Indices.size()), tangents.data(), nullptr);
    // The normals were normalised on the way; the stream keeps them so.
    std::memcpy(mesh.Streams[1].Data.data(), normals.data(), normals.size() * sizeof(KVector3));
    mesh.AddStream(KUsageTangent, tangents);
}

} // namespace

bool KReadMeshFile(const uint8_t* data, size_t size, KMeshData& mesh, std::string& error)
{
    mesh.Clear();
    KByteReader reader(data, size);
    KMeshHeader header;
    if (!ReadHeader(reader, header, error) || !CheckHeader(header, error))
        return false;
    // The caller's mesh was cleared at the start and is filled by the final move, so every failure
    // leaves it empty rather than half read.
    KMeshData read;
    read.VertexCount = header.VertexCount;
    if (!ReadIndices(reader, header, read, error))
        return false;
    for (int i = 0; i < header.StreamCount; ++i) {
        if (!ReadStream(reader, i, read, error))
            return false;
    }
    if (header.GenerateTangents) {
        if (!CanGenerateTangents(read)) {
            error = "mesh asks for tangents without position, normal and texture coordinate in streams 0, 1 and 2";
            return false;
        }
        AddTangentStream(read);
    }
    mesh = std::move(read);
    return true;
}
