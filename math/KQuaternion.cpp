/*
 * Builds, multiplies, normalises and interpolates rotations held as quaternions. The formulas for
 * turning and blending assume unit length, yet only KQuaternionNormalize restores it, so callers
 * that keep multiplying an orientation have to normalise it from time to time.
 */
#include "math/KQuaternion.h"

#include "math/KScalar.h"

#include <cmath>

KQuaternion KQuaternionFromAxisAngle(const KVector3& axis, float angle)
{
    const KVector3 unit = KNormalized(axis);
    // Half the angle, because a quaternion acts twice when it turns a vector. A quarter turn about
    // z gives (0.7071, 0, 0, 0.7071).
    const float s = std::sin(angle * 0.5f);
    return {std::cos(angle * 0.5f), s * unit.x, s * unit.y, s * unit.z};
}

KQuaternion KQuaternionMultiply(const KQuaternion& a, const KQuaternion& b)
{
    return {
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
        a.w * b.x + b.w * a.x + a.y * b.z - a.z * b.y,
        a.w * b.y + b.w * a.y + a.z * b.x - a.x * b.z,
        a.w * b.z + b.w * a.z + a.x * b.y - a.y * b.x,
    };
}

KQuaternion& KQuaternionNormalize(KQuaternion& q)
{
    float r = 1.0f / std::sqrt(KQuaternionDot(q, q));
    // Catches the infinite reciprocal of a zero length, including one whose square underflows to
    // zero.
    if (!std::isfinite(r))
        r = 0.0f;
    q.w *= r;
    q.x *= r;
    q.y *= r;
    q.z *= r;
    return q;
}

float KQuaternionDot(const KQuaternion& a, const KQuaternion& b)
{
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}

namespace {

constexpr float SlerpEpsilon = 0.00001f;

// The tolerance is relative for each component, so 0 against a tiny nonzero value already counts
// as different. Such pairs go on to the straight blend in KQuaternionSlerp.
bool NearlyIdentical(const KQuaternion& a, const KQuaternion& b)
{
    return KApproxEqual(a.w, b.w, SlerpEpsilon) && KApproxEqual(a.x, b.x, SlerpEpsilon) &&
           KApproxEqual(a.y, b.y, SlerpEpsilon) && KApproxEqual(a.z, b.z, SlerpEpsilon);
}

} // namespace

KQuaternion KQuaternionSlerp(float t, const KQuaternion& q1, const KQuaternion& q2)
{
    if (NearlyIdentical(q1, q2))
        return q1;

    // q and -q are the same rotation; flipping the start into the end's
    // hemisphere makes the path the short way round.
    KQuaternion from = q1;
    float d = KQuaternionDot(from, q2);
    if (d < 0.0f) {
        from = {-from.w, -from.x, -from.y, -from.z};
        d = -d;
    }
    // Rounding can push the dot product of two unit quaternions just above 1, where acos returns
    // NaN.
    if (d > 1.0f)
        d = 1.0f;

    const float theta = std::acos(d);
    const float s = std::sin(theta);
    float k1;
    float k2;
    // Nearly parallel: sin(theta) would divide by almost nothing, and a straight
    // blend is as good at that angle.
    if (s < SlerpEpsilon) {
        k1 = 1.0f - t;
        k2 = t;
    } else {
        // From the identity to a quarter turn about z, theta is 45 degrees; at t = 0.5 both
        // weights are 0.5412 and w comes out as 0.9239, an eighth of a turn.
        k1 = std::sin(theta * (1.0f - t)) / s;
        k2 = std::sin(theta * t) / s;
    }
    return {
        k1 * from.w + k2 * q2.w,
        k1 * from.x + k2 * q2.x,
        k1 * from.y + k2 * q2.y,
        k1 * from.z + k2 * q2.z,
    };
}
