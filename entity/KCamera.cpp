#include "entity/KCamera.h"

#include <cmath>

namespace {

// Right-handed turn of a direction about an axis.
KVector3 Turn(const KVector3& axis, float angle, const KVector3& direction)
{
    KMatrix rotation;
    KVector4 turned;
    KMatrixTransformColumn(turned, KMatrixRotationAxisColumn(rotation, axis, angle),
                           KVector4{direction.x, direction.y, direction.z, 0.0f});
    return {turned.x, turned.y, turned.z};
}

} // namespace

KCamera::KCamera(float fovDegrees, float aspect, float nearZ, float farZ)
    : FieldOfView(fovDegrees * kDegreesToRadians), Aspect(aspect), Near(nearZ), Far(farZ)
{
}

void KCamera::UpdateMatrices()
{
    if (!Dirty)
        return;
    Dirty = false;
    Left = KNormalized(KCross(TurnAxis(), Forward));
    Up = KNormalized(KCross(Forward, Left));
    KMatrixViewFromBasis(View, Eye, Up, Left, Forward);
    if (Orthographic) {
        float halfWidth = Aspect * FieldOfView * 0.5f, halfHeight = FieldOfView * 0.5f;
        KMatrixOrthographic(Projection, -halfWidth, halfWidth, halfHeight, -halfHeight, Near, Far);
    } else {
        KMatrixPerspective(Projection, FieldOfView, Aspect, Near, Far, ReferenceAspect);
    }
}

void KCamera::Yaw(float angle)
{
    Forward = KNormalized(Turn(TurnAxis(), angle, Forward));
    Dirty = true;
}

void KCamera::Pitch(float angle)
{
    const KVector3 axis = TurnAxis();
    Left = KNormalized(KCross(axis, Forward));
    KVector3 turned = KNormalized(Turn(Left, -angle, Forward));
    if (IsPitchOutOfRange(turned, axis)) {
        KVector3 level = KNormalized(KCross(Left, axis));
        float limit = KDot(axis, turned) > 0.0f ? -MaxPitch : MaxPitch;
        turned = KNormalized(Turn(Left, limit, level));
    }
    Forward = turned;
    Dirty = true;
}

// Out of range: closer than MaxPitch allows to straight up or down, or over
// the pole, where forward's level part turns to point backwards. For a turn
// of less than 90° from fresh matrices this is the same as asking whether the
// part of the axis across the new forward points against the camera's up; it
// also holds for larger turns and for several turns between matrix updates,
// where that stored up is stale.
bool KCamera::IsPitchOutOfRange(const KVector3& turned, const KVector3& axis) const
{
    if (std::fabs(KDot(axis, turned)) > std::sin(MaxPitch))
        return true;
    KVector3 level = KNormalized(KCross(Left, axis));
    return KDot(level, turned) < 0.0f;
}

KVector3 KCamera::Project(const KVector3& point)
{
    UpdateMatrices();
    KMatrix viewProjection;
    KMatrixMultiply(viewProjection, View, Projection);
    KVector4 clip;
    KMatrixTransformRow(clip, KVector4{point.x, point.y, point.z, 1.0f}, viewProjection);
    return {clip.x / clip.w, clip.y / clip.w, clip.z / clip.w};
}
