/*
 * Moves mesh data from the CPU into the GPU buffers of a render object. Loading and building both
 * produce a KMeshData first and pass it to Fill, the one place here that creates the stream set
 * and index buffer. The functions returning a new mesh wrap those same operations through
 * MakeMesh, so both forms succeed and fail alike.
 */
#include "render/resources/KMesh.h"

#include "console/KConsole.h"
#include "content/KStreamMgr.h"
#include "render/resources/KMeshBuilders.h"
#include "render/formats/KMeshFile.h"

#include <string>
#include <vector>

// Both GPU resources are made in locals and moved into the object at the end, so an early return
// releases what was made and leaves the object unchanged.
bool KMesh::Fill(KRenderObject& object, const KMeshData& mesh)
{
    const size_t streamCount = mesh.Streams.size();
    if (mesh.VertexCount < 1 || streamCount < 1 || streamCount > size_t(KStreamSet::kMaxStreams))
        return false;
    std::vector<KStreamDesc> streams(streamCount);
    for (size_t i = 0; i < streamCount; ++i) {
        const KMeshStream& stream = mesh.Streams[i];
        // A stream shorter than its vertices would be read past its end.
        if (stream.Stride < 1 || stream.Data.size() < size_t(mesh.VertexCount) * size_t(stream.Stride))
            return false;
        // The description points into the mesh's own bytes without copying them, so the mesh must
        // stay alive and unchanged until Create returns.
        streams[i] = {stream.Data.data(), stream.Stride, stream.UsageHint, stream.Dynamic};
    }
    auto streamSet = KStreamSet::Create(streams.data(), int32_t(streamCount), mesh.VertexCount);
    if (!streamSet)
        return false;
    std::unique_ptr<KIndexBuffer> indexBuffer;
    // A mesh without indices is accepted and leaves this pointer null. The move below then also
    // drops an index buffer the object had before.
    if (!mesh.Indices.empty()) {
        indexBuffer = KIndexBuffer::Create(int32_t(mesh.Indices.size()), mesh.Indices.data());
        if (!indexBuffer)
            return false;
    }
    object.StreamSet = std::move(streamSet);
    object.IndexBuffer = std::move(indexBuffer);
    return true;
}

// Reports each failure after the path check on the console, with the reason; a null path fails
// silently.
bool KMesh::LoadFile(KRenderObject& object, const char* path)
{
    if (!path)
        return false;
    std::unique_ptr<char[]> buffer;
    int64_t size = -1;
    // The size starts at -1 and is tested as well as the result, so a negative size is not cast to
    // a huge size_t.
    if (!KStreamMgr::Instance().ReadFile(path, KStreamMgr::AnySource, buffer, size) || size < 0) {
        KConsole::Print("Mesh \"%s\" not loaded: the file cannot be read", path);
        return false;
    }
    KMeshData mesh;
    std::string error;
    if (!KReadMeshFile(reinterpret_cast<const uint8_t*>(buffer.get()), size_t(size), mesh, error)) {
        KConsole::Print("Mesh \"%s\" not loaded: %s", path, error.c_str());
        return false;
    }
    if (!Fill(object, mesh)) {
        KConsole::Print("Mesh \"%s\" not loaded: the device cannot create its buffers", path);
        return false;
    }
    return true;
}

bool KMesh::BuildSphere(KRenderObject& object, int slices, int stacks, float radius)
{
    KMeshData mesh;
    // The && stops at a refused size, so Fill does not run on the cleared mesh. The torus works
    // the same way.
    return KBuildSphere(slices, stacks, radius, mesh) && Fill(object, mesh);
}

bool KMesh::BuildTorus(KRenderObject& object, int segmentsAroundAxis, int segmentsAroundTube, float innerRadius,
                       float outerRadius)
{
    KMeshData mesh;
    return KBuildTorus(segmentsAroundAxis, segmentsAroundTube, innerRadius, outerRadius, mesh) && Fill(object, mesh);
}

bool KMesh::BuildLineGrid(KRenderObject& object)
{
    KMeshData mesh;
    KBuildLineGrid(mesh);
    if (!Fill(object, mesh))
        return false;
    // Set after Fill succeeds, so a failed build does not change how the object's existing data is
    // drawn. The grid's index pairs would be read as triangles in the other list mode.
    object.PrimitiveMode = LineList;
    return true;
}

namespace {

// Runs one of the fill operations on a fresh mesh; if it returns false, the new mesh is destroyed
// and the caller gets null.
template <typename Build>
std::unique_ptr<KMesh> MakeMesh(Build build)
{
    auto mesh = std::make_unique<KMesh>();
    // The explicit move is needed because a conditional expression does not get the implicit move
    // of a plain return, and a unique_ptr cannot be copied.
    return build(*mesh) ? std::move(mesh) : nullptr;
}

} // namespace

std::unique_ptr<KMesh> KMesh::Load(const char* path)
{
    // The lambda holds the bare pointer, which is fine because MakeMesh calls it before returning.
    return MakeMesh([path](KMesh& mesh) { return LoadFile(mesh, path); });
}

std::unique_ptr<KMesh> KMesh::Sphere(int slices, int stacks, float radius)
{
    return MakeMesh([=](KMesh& mesh) { return BuildSphere(mesh, slices, stacks, radius); });
}

std::unique_ptr<KMesh> KMesh::Torus(int segmentsAroundAxis, int segmentsAroundTube, float innerRadius,
                                    float outerRadius)
{
    return MakeMesh([=](KMesh& mesh) {
        return BuildTorus(mesh, segmentsAroundAxis, segmentsAroundTube, innerRadius, outerRadius);
    });
}

std::unique_ptr<KMesh> KMesh::LineGrid()
{
    return MakeMesh([](KMesh& mesh) { return BuildLineGrid(mesh); });
}
