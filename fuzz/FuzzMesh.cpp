// The ".m3d" mesh reader over arbitrary bytes: meshes are content a mod can
// replace, and tangent generation walks the indices the file supplies.
#include "fuzz/KFuzzTarget.h"

#include "render/formats/KMeshFile.h"

#include <string>

KILN_FUZZ_TARGET(Mesh)
{
    KMeshData mesh;
    std::string error;
    KReadMeshFile(data, size, mesh, error);
    return 0;
}
