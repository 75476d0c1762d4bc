#pragma once
// One record of an entity's motion: 16 floats, position first. Velocity is in
// units per second, acceleration in units per second squared.
#include "math/KMatrix.h"
#include "math/KQuaternion.h"
#include "math/KVector3.h"

struct KMotionState {
    KVector3 Position;
    KQuaternion Orientation;
    KVector3 Scale{1.0f, 1.0f, 1.0f};
    KVector3 Velocity;
    KVector3 Acceleration;
};
static_assert(sizeof(KMotionState) == 16 * sizeof(float), "KMotionState is sixteen packed floats");

// One fixed step of velocity Verlet: an acceleration set since the last step
// enters the velocity by half now and by the other half next step. previous
// becomes the state before the step.
void KStepMotion(KMotionState& previous, KMotionState& current, float dt);

// The state alpha of the way from previous to current (orientation by
// spherical interpolation), after keeping the old blend in previousBlend.
void KBlendMotion(const KMotionState& previous, const KMotionState& current, float alpha, KMotionState& previousBlend,
                  KMotionState& blend);

// Scale, then extraRotation (if any), then orientation, then translation.
KMatrix& KWorldMatrix(KMatrix& result, const KMotionState& state, const KMatrix* extraRotation = nullptr);
