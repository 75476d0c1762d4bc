#pragma once
// Procedural meshes: a UV sphere, a torus and a line grid, built on the CPU in
// the vertex and index order the effects and the game rely on. Sphere and torus
// get four streams (position, normal, tangent, texture coordinate 0) with
// tangents from KComputeTangentFrames, binormals dropped; the grid gets
// position and texture coordinate 0 and is drawn as a line list.
//
// Sphere and torus are (S + 1) x (T + 1) vertices - the seam column and the
// pole/closing row are duplicated so texture coordinates reach 1 - and 6 S T
// indices. A size with no segments, or one whose vertices a 16-bit index
// cannot reach (more than 65536), is refused.
#include "render/resources/KMeshData.h"

// Stacks run from +z (j = 0) to -z; slices go around z starting at +x.
bool KBuildSphere(int slices, int stacks, float radius, KMeshData& mesh);

// Lies around the z axis. The tube (radius (outer - inner) / 2) starts, at
// tube angle 0, on the inner radius facing the axis.
bool KBuildTorus(int segmentsAroundAxis, int segmentsAroundTube, float innerRadius, float outerRadius,
                 KMeshData& mesh);

// 129 horizontal then 129 vertical lines over -1..1 in x and y at z = 0:
// 516 vertices, indices 0..515 in order.
void KBuildLineGrid(KMeshData& mesh);
