#include "math/KVector3.h"

#include "math/KScalar.h"
#include "platform/KPlatformRandom.h"

#include <cmath>

float KLength(const KVector3& v) { return std::sqrt(KDot(v, v)); }

KVector3& KNormalize(KVector3& v)
{
    // A zero length gives an infinite reciprocal; scaling by 0 instead keeps a
    // zero vector zero, which callers rely on for "no direction".
    float r = 1.0f / std::sqrt(KDot(v, v));
    if (!std::isfinite(r))
        r = 0.0f;
    v.x *= r;
    v.y *= r;
    v.z *= r;
    return v;
}

KVector3 KNormalized(const KVector3& v)
{
    KVector3 copy = v;
    return KNormalize(copy);
}

KVector3 KRandomUnitVector()
{
    // Two separate statements: the order of the draws is part of the result.
    const float u1 = float(KPlatform::Rand()) / 32767.0f;
    const float u2 = float(KPlatform::Rand()) / 32767.0f;
    const float phi = KTwoPi * u1;
    const float theta = std::acos(2.0f * u2 - 1.0f);
    const float sinTheta = std::sin(theta);
    return {std::cos(phi) * sinTheta, std::sin(phi) * sinTheta, std::cos(theta)};
}
