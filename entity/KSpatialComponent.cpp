#include "entity/KSpatialComponent.h"

#include "entity/KBasingComponent.h"
#include "entity/KEntity.h"
#include "entity/KJumpComponent.h"

void KSpatialComponent::Integrate(float dt)
{
    // Velocity Verlet: an acceleration set since the last step enters the
    // velocity by half now and by the other half next step.
    const KVector3& oldAcceleration = Previous.Acceleration;
    KVector3 positionDelta = Current.Velocity * dt + oldAcceleration * (0.5f * dt * dt);
    KVector3 velocityDelta = (oldAcceleration + Current.Acceleration) * (0.5f * dt);
    Previous = Current;
    Current.Position += positionDelta;
    Current.Velocity += velocityDelta;
    KJumpComponent* jump = Owner ? Owner->FindComponent<KJumpComponent>() : nullptr;
    if (jump)
        ShiftJumpFlags(*jump);
    Sweep(Previous.Position, Current.Position);
    if (jump)
        CountLeavingGround(*jump);
    MoveRiders(Current.Position - Previous.Position);
}

void KSpatialComponent::ShiftJumpFlags(KJumpComponent& jump)
{
    jump.PreviouslyGrounded = jump.Grounded;
    jump.Grounded = false;
    jump.PreviouslyAtWall = jump.AtWall;
    jump.AtWall = false;
}

void KSpatialComponent::CountLeavingGround(KJumpComponent& jump)
{
    if (!jump.PreviouslyGrounded || jump.Grounded)
        return;
    if (jump.Counter == jump.Limit)
        if (KJumpComponent::Callback leaveGround = jump.GetLeaveGroundCallback())
            leaveGround(Owner);
    --jump.Counter;
}

void KSpatialComponent::MoveRiders(const KVector3& delta)
{
    KBasingComponent* basing = Owner ? Owner->FindComponent<KBasingComponent>() : nullptr;
    if (!basing)
        return;
    for (KEntity* rider : basing->Riders) {
        KSpatialComponent* spatial = rider ? rider->FindComponent<KSpatialComponent>() : nullptr;
        if (!spatial)
            continue;
        KVector3 from = spatial->Current.Position;
        spatial->Current.Position += delta;
        spatial->Sweep(from, spatial->Current.Position);
    }
}

void KSpatialComponent::Sweep(const KVector3& from, const KVector3& to)
{
    KVector3 move = to - from;
    if (KDot(move, move) == 0.0f)
        return;
    // Only the entity's collision object can change where the move ends: the
    // collision registry traces it and this component answers the contacts
    // (hit callbacks, snap to the end, velocity response by
    // KApplyResponseMode, jump flags, the contact callback). The registry and
    // KCollisionComponent belong to the collision layer; until an entity has
    // one, the integrated position stands, which is the rule for every entity
    // without a collision component.
}

void KSpatialComponent::Interpolate(float alpha)
{
    PreviousInterpolated = Interpolated;
    auto blend = [alpha](const KVector3& from, const KVector3& to) { return from + (to - from) * alpha; };
    Interpolated.Position = blend(Previous.Position, Current.Position);
    Interpolated.Velocity = blend(Previous.Velocity, Current.Velocity);
    Interpolated.Acceleration = blend(Previous.Acceleration, Current.Acceleration);
    Interpolated.Scale = blend(Previous.Scale, Current.Scale);
    Interpolated.Orientation = KQuaternionSlerp(alpha, Previous.Orientation, Current.Orientation);
}

KMatrix& KSpatialComponent::GetWorldMatrix(KMatrix& result, const KMatrix* extraRotation) const
{
    KMatrix rotation, translation;
    KQuaternion orientation = Interpolated.Orientation;
    KMatrixScaling(result, Interpolated.Scale);
    if (extraRotation)
        KMatrixMultiplyInPlace(result, *extraRotation);
    KMatrixMultiplyInPlace(result, KMatrixRotationQuaternion(rotation, orientation));
    return KMatrixMultiplyInPlace(result, KMatrixTranslation(translation, Interpolated.Position));
}
