#pragma once
// One record of an entity's motion: 16 floats, position first. Velocity is in
// units per second, acceleration in units per second squared.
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
