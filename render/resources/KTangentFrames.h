#pragma once
// Tangent frames for normal mapping, shared by the mesh builders and the mesh
// file loader. Each vertex takes its frame from one triangle only - the first
// one, in index order, that uses it - so the result depends on index order and
// matches what the content was authored against.
//
// For a vertex v at index position k, with the triangle's other corners taken
// in winding order after v:
//   e1, e2 = the edges from v;  (du1, dw1), (du2, dw2) = the texture deltas
//   r = 1 / (dw2 du1 - dw1 du2)
//   T = r (dw2 e1 - dw1 e2),  B = r (du1 e2 - du2 e1), each normalised
//   n = v's normal, normalised and written back
//   T' = T - n (n.T);  B' = B - n (n.B) - T' (T'.B), with T' not yet normalised
//   tangent = normalised T', binormal = normalised B'
// A normalisation whose result would not be finite (a zero vector, or a
// texture mapping with no area) gives the zero vector. A vertex no triangle
// uses keeps a zero tangent and binormal and its normal as it was. Only whole
// triangles count: trailing indices that do not make one, and triangles with
// an index at or past vertexCount, are ignored.
#include "math/KVector3.h"

#include <cstdint>

// texCoords holds two floats per vertex. binormals may be null.
void KComputeTangentFrames(const KVector3* positions, KVector3* normals, const float* texCoords, int vertexCount,
                           const uint16_t* indices, int indexCount, KVector3* tangents, KVector3* binormals);
