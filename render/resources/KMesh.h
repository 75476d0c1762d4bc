#pragma once
// KMesh: a KRenderObject whose streams and indices come from a KMeshData - a
// ".m3d" file read through the stream manager, or one of the procedural
// meshes (sphere, torus, line grid).
//
// Rules it keeps:
// - Every stream keeps its usage hint, which is also the attribute location
//   the effects read it from; all streams and the indices are static.
// - Filling an object replaces its stream set and index buffer only when the
//   new ones could be made; on any failure the object is left as it was.
// - A mesh file is checked whole by its reader before anything reaches the
//   device (render/formats/KMeshFile.h lists what is refused); a refused or missing
//   file gives a console line with the reason and no mesh.
// - The line grid is drawn as a line list; everything else as triangles.
//
// The Fill and Build operations work on any KRenderObject, so objects of
// other kinds (a game's own subclass) can be given a mesh too.
#include "render/resources/KMeshData.h"
#include "render/resources/KRenderObject.h"

#include <memory>

class KMesh : public KRenderObject {
public:
    // Gives object the streams and indices of mesh; false without a device or
    // for a mesh that has no vertices or too many streams.
    static bool Fill(KRenderObject& object, const KMeshData& mesh);

    // Reads the ".m3d" file at a content path (tangents appended when the file
    // asks for them) into object.
    static bool LoadFile(KRenderObject& object, const char* path);
    static bool BuildSphere(KRenderObject& object, int slices, int stacks, float radius);
    static bool BuildTorus(KRenderObject& object, int segmentsAroundAxis, int segmentsAroundTube, float innerRadius,
                           float outerRadius);
    // Also sets the object's primitive mode to a line list.
    static bool BuildLineGrid(KRenderObject& object);

    // New meshes made the same ways; null where the operation above fails.
    static std::unique_ptr<KMesh> Load(const char* path);
    static std::unique_ptr<KMesh> Sphere(int slices, int stacks, float radius);
    static std::unique_ptr<KMesh> Torus(int segmentsAroundAxis, int segmentsAroundTube, float innerRadius,
                                        float outerRadius);
    static std::unique_ptr<KMesh> LineGrid();
};
