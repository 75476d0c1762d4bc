/*
 * Checks normalising, the products and the length on hand-worked vectors, then the random unit
 * vectors, first against the generator's known draws and then as a statistical spread. Both random
 * tests seed the shared generator first, so their draws do not depend on earlier tests.
 */
#include "tests/math/KMathTestUtil.h"
#include "platform/KPlatformRandom.h"

#include <cmath>

TEST(MathVector3, NormaliseGivesUnitLengthOrZero)
{
    struct Case {
        KVector3 in, expected;
    } cases[] = {
        {{3.0f, 4.0f, 0.0f}, {0.6f, 0.8f, 0.0f}},
        {{0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, -1.0f}},
        {{1.0f, 1.0f, 1.0f}, {0.57735027f, 0.57735027f, 0.57735027f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, // no NaN from a zero vector
    };
    for (const Case& c : cases) {
        ExpectNear(KNormalized(c.in), c.expected);
        KVector3 inPlace = c.in;
        KNormalize(inPlace);
        ExpectNear(inPlace, c.expected);
    }
    const KVector3 zero = KNormalized({0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(std::isnan(zero.x) || std::isnan(zero.y) || std::isnan(zero.z));
}

TEST(MathVector3, CrossIsRightHandedAndDotAndLengthAreEuclidean)
{
    ExpectNear(KCross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
    ExpectNear(KCross({0, 1, 0}, {0, 0, 1}), {1, 0, 0});
    ExpectNear(KCross({0, 1, 0}, {1, 0, 0}), {0, 0, -1});
    // x = 2 * 6 - 3 * 5 = -3, y = 3 * 4 - 1 * 6 = 6, z = 1 * 5 - 2 * 4 = -3.
    ExpectNear(KCross({1, 2, 3}, {4, 5, 6}), {-3, 6, -3});
    EXPECT_FLOAT_EQ(KDot({1, 2, 3}, {4, -5, 6}), 12.0f);
    EXPECT_FLOAT_EQ(KLength({2, 3, 6}), 7.0f);
}

TEST(MathVector3, RandomUnitVectorDrawsLongitudeFirstThenLatitude)
{
    // Seeded with 0 the generator's first two results are 38 and 7719.
    KPlatform::Srand(0);
    const KVector3 v = KRandomUnitVector();
    const double phi = 2.0 * 3.14159265358979 * 38.0 / 32767.0;
    // The second draw sets cos(theta) evenly over -1..1, here about -0.53; an even theta would
    // crowd the poles.
    const double theta = std::acos(2.0 * 7719.0 / 32767.0 - 1.0);
    ExpectNear(v, {float(std::cos(phi) * std::sin(theta)), float(std::sin(phi) * std::sin(theta)),
                   float(std::cos(theta))});
}

TEST(MathVector3, RandomUnitVectorsAreUnitAndSpreadOverTheSphere)
{
    KPlatform::Srand(12345);
    KVector3 sum;
    // Each component has variance 1/3, so its mean over 4000 draws deviates by about 0.009; the
    // tolerance of 0.05 is more than five times that.
    const int count = 4000;
    for (int i = 0; i < count; ++i) {
        const KVector3 v = KRandomUnitVector();
        ASSERT_NEAR(KLength(v), 1.0f, 1e-5f);
        sum += v;
    }
    // A uniform spread has mean 0; 4000 draws put the mean within about 0.03.
    ExpectNear(sum * (1.0f / count), {0, 0, 0}, 0.05f);
}
