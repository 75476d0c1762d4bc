#pragma once
// How the game's balls turn: the player's ship and every Betafish are a
// chrome torus around a striped sphere. The sphere rolls over the ring like a
// ball of circumference 0.24268803; the torus leans by an angle of the speed.
// Both turn about the same axis, the ring-plane velocity's direction turned a
// quarter (a = (-n.y, -n.z, 0)).
//
// Their fills: the first render instance is the torus (drawn with the tilt),
// the second the sphere (with the roll); "wvpMat" and "worldMat" put that
// extra rotation between the scale and the orientation of the interpolated
// state.
#include "content/KNameTable.h"
#include "math/KQuaternion.h"

class KCamera;
struct KMatrix;
class KParamSource;
class KRenderableComponent;
class KShaderParam;
class KSpatialComponent;

// The rotation of angle about the rolling axis of velocity; the identity when
// the velocity has no part in the ring plane.
KQuaternion BallTurn(const KVector3& velocity, float angle);

// Rolls the sphere by what velocity covers in dt.
void RollBall(KQuaternion& sphereRoll, const KVector3& velocity, float dt);

struct BallLook {
    const KQuaternion* TorusTilt;
    const KQuaternion* SphereRoll;
    float Color[4]; // "RollerColor"
};

// "wvpMat", "worldMat" and "RollerColor" of a ball entity; false for any
// other parameter.
bool FillBallParameter(KShaderParam& param, const KSpatialComponent& spatial, KCamera* camera,
                       const KRenderableComponent& renderable, KParamSource* caller, const BallLook& look);

// "wvpMat" and "worldMat" with no extra rotation (the shots).
bool FillPlainParameter(KShaderParam& param, const KSpatialComponent& spatial, KCamera* camera,
                        const KMatrix* extraRotation = nullptr);
