/*
 * Turns a ball's ring-plane velocity into rotations and feeds them to its shader parameters.
 * RollBall adds each step's turn to the sphere's roll. At draw time FillBallParameter picks the
 * rotation for the calling instance, and FillPlainParameter builds the matrix from it.
 */
#include "game/BallMotion.h"

#include "entity/KCamera.h"
#include "entity/KRenderableComponent.h"
#include "entity/KSpatialComponent.h"
#include "math/KMatrix.h"
#include "render/KRenderInstance.h"
#include "render/effects/KShaderParam.h"

#include <cmath>

namespace {

constexpr float kBallCircumference = 0.24268803f;

} // namespace

KQuaternion BallTurn(const KVector3& velocity, float angle)
{
    const KVector3 n = KNormalized(KVector3{0.0f, velocity.y, velocity.z});
    const KVector3 axis{-n.y, -n.z, 0.0f};
    // Motion along x alone gives no axis, and the identity leaves the roll in RollBall unchanged.
    if (KDot(axis, axis) == 0.0f)
        return KQuaternion{};
    return KQuaternionFromAxisAngle(axis, angle);
}

void RollBall(KQuaternion& sphereRoll, const KVector3& velocity, float dt)
{
    const float distance = KLength(KVector3{0.0f, velocity.y, velocity.z} * dt);
    // Distance over circumference is the share of a full turn: 0.0325 units give 0.134 turns,
    // about 0.84 radians. Quaternion products do not commute, so the order of the factors matters.
    sphereRoll = KQuaternionMultiply(BallTurn(velocity, 6.2831853f * distance / kBallCircumference), sphereRoll);
    // Thousands of products drift off unit length.
    KQuaternionNormalize(sphereRoll);
}

bool FillPlainParameter(KShaderParam& param, const KSpatialComponent& spatial, KCamera* camera,
                        const KMatrix* extraRotation)
{
    static const KFixedName wvp("wvpMat"), world("worldMat");
    const KNameId name = param.GetName();
    if (name != wvp && name != world)
        return false;
    KMatrix matrix;
    spatial.GetWorldMatrix(matrix, extraRotation);
    // Without a camera, wvpMat receives the world matrix alone.
    if (name == wvp && camera) {
        camera->UpdateMatrices();
        KMatrixMultiplyInPlace(matrix, camera->View);
        KMatrixMultiplyInPlace(matrix, camera->Projection);
    }
    param.SetMatrix(matrix);
    return true;
}

bool FillBallParameter(KShaderParam& param, const KSpatialComponent& spatial, KCamera* camera,
                       const KRenderableComponent& renderable, KParamSource* caller, const BallLook& look)
{
    static const KFixedName rollerColor("RollerColor");
    if (param.GetName() == rollerColor) {
        param.SetVector(look.Color[0], look.Color[1], look.Color[2], look.Color[3]);
        return true;
    }
    KQuaternion extra;
    const KArray<KRenderInstance*>& instances = renderable.Instances;
    // Instances are told apart by their place in the list; a caller that is neither of the first
    // two keeps the identity.
    if (instances.Count() > 0 && caller == instances[0])
        extra = *look.TorusTilt;
    else if (instances.Count() > 1 && caller == instances[1])
        extra = *look.SphereRoll;
    KMatrix rotation;
    KMatrixRotationQuaternion(rotation, extra);
    return FillPlainParameter(param, spatial, camera, &rotation);
}
