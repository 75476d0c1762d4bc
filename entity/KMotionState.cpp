/*
 * Advances a motion state by fixed steps, blends between two states for the moments in between,
 * and builds a world matrix from one. KStepMotion leaves behind the previous and current pair that
 * KBlendMotion can interpolate.
 */
#include "entity/KMotionState.h"

void KStepMotion(KMotionState& previous, KMotionState& current, float dt)
{
    // Both deltas are worked out before previous is overwritten, because they need its old
    // acceleration. With dt 0.5, velocity 4 and acceleration going from 2 to 6, position gains
    // 2.25 and velocity 2.
    const KVector3 oldAcceleration = previous.Acceleration;
    const KVector3 positionDelta = current.Velocity * dt + oldAcceleration * (0.5f * dt * dt);
    const KVector3 velocityDelta = (oldAcceleration + current.Acceleration) * (0.5f * dt);
    previous = current;
    current.Position += positionDelta;
    current.Velocity += velocityDelta;
}

void KBlendMotion(const KMotionState& previous, const KMotionState& current, float alpha, KMotionState& previousBlend,
                  KMotionState& blend)
{
    previousBlend = blend;
    auto lerp = [alpha](const KVector3& from, const KVector3& to) { return from + (to - from) * alpha; };
    blend.Position = lerp(previous.Position, current.Position);
    blend.Velocity = lerp(previous.Velocity, current.Velocity);
    blend.Acceleration = lerp(previous.Acceleration, current.Acceleration);
    blend.Scale = lerp(previous.Scale, current.Scale);
    blend.Orientation = KQuaternionSlerp(alpha, previous.Orientation, current.Orientation);
}

KMatrix& KWorldMatrix(KMatrix& result, const KMotionState& state, const KMatrix* extraRotation)
{
    KMatrix rotation, translation;
    KQuaternion orientation = state.Orientation;
    // Scale goes first so that it acts along the entity's own axes, and translation last so that
    // nothing turns or scales the position.
    KMatrixScaling(result, state.Scale);
    if (extraRotation)
        KMatrixMultiplyInPlace(result, *extraRotation);
    KMatrixMultiplyInPlace(result, KMatrixRotationQuaternion(rotation, orientation));
    return KMatrixMultiplyInPlace(result, KMatrixTranslation(translation, state.Position));
}
