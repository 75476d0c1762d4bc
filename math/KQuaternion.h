#pragma once
// A rotation as a unit quaternion, scalar part first: (w, x, y, z). The default
// is the identity rotation (1, 0, 0, 0).
#include "math/KVector3.h"

struct KQuaternion {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
static_assert(sizeof(KQuaternion) == 4 * sizeof(float), "KQuaternion is four packed floats, w first");

// Right-handed turn by angle about axis; the axis need not be unit length.
KQuaternion KQuaternionFromAxisAngle(const KVector3& axis, float angle);

// Hamilton product a * b: the turn b followed by the turn a. Orientations are
// updated as delta * orientation.
KQuaternion KQuaternionMultiply(const KQuaternion& a, const KQuaternion& b);

// Unit length, or all zero when q has no length.
KQuaternion& KQuaternionNormalize(KQuaternion& q);

float KQuaternionDot(const KQuaternion& a, const KQuaternion& b);

// Spherical interpolation from q1 (t = 0) to q2 (t = 1) along the shorter arc.
// Returns q1 itself when the two are equal within a relative 0.00001. The
// result is not renormalised.
KQuaternion KQuaternionSlerp(float t, const KQuaternion& q1, const KQuaternion& q2);
