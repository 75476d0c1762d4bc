#include "tests/math/KMathTestUtil.h"

#include <cmath>
#include <cstring>

namespace {

const float Half45 = 0.38268343f;  // sin(22.5 deg)
const float Cos225 = 0.92387953f;  // cos(22.5 deg)
const float Root2 = 0.70710678f;   // sin(45 deg) = cos(45 deg)

KVector3 Rotate(const KQuaternion& q, const KVector3& p)
{
    KQuaternion copy = q;
    KMatrix rotation;
    return KMatrixTransformPoint(p, KMatrixRotationQuaternion(rotation, copy));
}

} // namespace

TEST(MathQuaternion, DefaultIsTheIdentityStoredScalarFirst)
{
    const KQuaternion q;
    float raw[4];
    static_assert(sizeof(raw) == sizeof(q));
    std::memcpy(raw, &q, sizeof(raw));
    EXPECT_EQ(raw[0], 1.0f);
    EXPECT_EQ(raw[1], 0.0f);
    EXPECT_EQ(raw[2], 0.0f);
    EXPECT_EQ(raw[3], 0.0f);
}

TEST(MathQuaternion, FromAxisAngleUsesHalfAngleAndNormalisesTheAxis)
{
    ExpectNear(KQuaternionFromAxisAngle({0, 0, 5}, KPi / 2), {Root2, 0, 0, Root2});
    ExpectNear(KQuaternionFromAxisAngle({1, 0, 0}, KPi), {0, 1, 0, 0});
    ExpectNear(KQuaternionFromAxisAngle({0, 1, 0}, 0.0f), {1, 0, 0, 0});
}

TEST(MathQuaternion, ProductAppliesTheRightOperandFirst)
{
    const KQuaternion z90 = KQuaternionFromAxisAngle({0, 0, 1}, KPi / 2);
    const KQuaternion x90 = KQuaternionFromAxisAngle({1, 0, 0}, KPi / 2);
    ExpectNear(KQuaternionMultiply(z90, z90), {0, 0, 0, 1});

    // delta * orientation: the orientation (x 90) turns y onto z, then the delta
    // (z 90) leaves z where it is.
    ExpectNear(Rotate(KQuaternionMultiply(z90, x90), {0, 1, 0}), {0, 0, 1});
    // The other order: z 90 turns y onto -x, which x 90 leaves alone.
    ExpectNear(Rotate(KQuaternionMultiply(x90, z90), {0, 1, 0}), {-1, 0, 0});
}

TEST(MathQuaternion, NormaliseGivesUnitLengthOrZero)
{
    KQuaternion q{2, 0, 0, 0};
    ExpectNear(KQuaternionNormalize(q), {1, 0, 0, 0});
    q = {1, 1, 1, 1};
    ExpectNear(KQuaternionNormalize(q), {0.5f, 0.5f, 0.5f, 0.5f});
    q = {0, 0, 0, 0};
    KQuaternionNormalize(q);
    EXPECT_EQ(q.w, 0.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
}

TEST(MathQuaternion, SlerpHitsBothEndsAndTheMidpoint)
{
    const KQuaternion identity;
    const KQuaternion z90{Root2, 0, 0, Root2};
    struct Case {
        float t;
        KQuaternion expected;
    } cases[] = {
        {0.0f, identity},
        {1.0f, z90},
        {0.5f, {Cos225, 0, 0, Half45}},
        {0.25f, {0.98078528f, 0, 0, 0.19509032f}}, // z 22.5 deg
    };
    for (const Case& c : cases)
        ExpectNear(KQuaternionSlerp(c.t, identity, z90), c.expected);
}

TEST(MathQuaternion, SlerpTakesTheShorterArc)
{
    // -z90 is the same turn as z90; the midpoint must be the 45 degree turn
    // (as -q), not the 135 degree one the long way round.
    const KQuaternion identity;
    const KQuaternion minusZ90{-Root2, 0, 0, -Root2};
    const KQuaternion mid = KQuaternionSlerp(0.5f, identity, minusZ90);
    ExpectNear(mid, {-Cos225, 0, 0, -Half45});
    ExpectNear(Rotate(mid, {1, 0, 0}), {Root2, Root2, 0});
}

TEST(MathQuaternion, SlerpBetweenNearlyEqualQuaternionsReturnsTheFirstExactly)
{
    const KQuaternion q{0.5f, 0.5f, -0.5f, 0.5f};
    const KQuaternion nearly{0.5f, 0.5000001f, -0.5f, 0.5f};
    for (float t : {0.0f, 0.3f, 1.0f}) {
        const KQuaternion r = KQuaternionSlerp(t, q, nearly);
        EXPECT_EQ(r.w, q.w);
        EXPECT_EQ(r.x, q.x);
        EXPECT_EQ(r.y, q.y);
        EXPECT_EQ(r.z, q.z);
    }
}

TEST(MathQuaternion, SlerpFromQToMinusQGivesMinusQForEveryT)
{
    const KQuaternion q{0.5f, 0.5f, -0.5f, 0.5f};
    const KQuaternion minusQ{-0.5f, -0.5f, 0.5f, -0.5f};
    for (float t : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f})
        ExpectNear(KQuaternionSlerp(t, q, minusQ), minusQ, 1e-6f);
}

TEST(MathQuaternion, SlerpOfTinyAnglesStaysFinite)
{
    // The angle is below what sin can divide by: the straight blend takes over.
    const KQuaternion a{1, 0, 0, 0};
    const KQuaternion b{1, 0, 0, 2e-6f};
    const KQuaternion r = KQuaternionSlerp(0.5f, a, b);
    EXPECT_TRUE(std::isfinite(r.w) && std::isfinite(r.z));
    ExpectNear(r, {1, 0, 0, 1e-6f}, 1e-7f);
}
