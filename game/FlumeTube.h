#pragma once
// The two tubes the game is played in, both along +x from the mouth (x = 0)
// to the far end (x = 100): the inner cylinder of radius 0.5 and the outer
// cone, radius 0.8 at the mouth narrowing to 0.5.
//
// Each is 5 rings of 97 vertices, 25 units apart; the last vertex of a ring
// repeats its first position with the texture wrapped round once more, so the
// stripes close without a seam. Vertices carry position, normal, tangent,
// binormal and one texture coordinate, in that stream order; 4 x 96 quads
// make 2304 16-bit indices. The texture runs 100 units along each ring step,
// so the effects choose how dense the stripes are.
//
// A tube is a scene object left at the identity state, so it is drawn where
// it is built; its matrices are the scene object's.
#include "render/resources/KMeshData.h"
#include "render/scene/KSceneObject.h"

class FlumeTube : public KSceneObject {
public:
    enum class Kind { Inner, Outer };
    static constexpr int Rings = 5;
    static constexpr int RingVertices = 97;
    static constexpr int Segments = 96;

    static void BuildMesh(Kind kind, KMeshData& mesh);
    // A tube with its streams on the device; empty without a device.
    explicit FlumeTube(Kind kind);
};
