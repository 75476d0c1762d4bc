/*
 * Checks the scalar helpers at their edges: a tolerance relative to the operands, a step share
 * held within 0..1, and a clamp that lets NaN through.
 */
#include "math/KMath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MathScalar, ApproxEqualToleranceScalesWithTheSmallerMagnitude)
{
    const float eps = 0.00001f;
    struct Case {
        float a, b;
        bool expected;
    } cases[] = {
        {0.0f, 0.0f, true},
        {0.0f, 1e-30f, false}, // nothing but 0 is near 0
        {1.0f, 1.000001f, true},
        {1.0f, 1.001f, false},
        {-1.0f, 1.0f, false},
        {1000.0f, 1000.005f, true},
        {1e-20f, 1.00000001e-20f, true},
    };
    // For 1000 and 1000.005 the tolerance is 1000 * 0.00001 = 0.01, wider than the gap of 0.005.
    for (const Case& c : cases)
        EXPECT_EQ(KApproxEqual(c.a, c.b, eps), c.expected) << c.a << " vs " << c.b;
}

TEST(MathScalar, ApproachMovesAShareOfTheGapAndNeverOvershoots)
{
    struct Case {
        float current, target, rate, dt, expected;
    } cases[] = {
        {0.0f, 10.0f, 5.0f, 0.1f, 5.0f},
        {0.0f, 10000.0f, 5.0f, 0.02f, 1000.0f},
        {0.0f, 10.0f, 5.0f, 1.0f, 10.0f}, // share clamped to 1
        {4.0f, 10.0f, -1.0f, 1.0f, 4.0f}, // share clamped to 0
        {10.0f, 0.0f, 2.0f, 0.25f, 5.0f},
    };
    // The share is rate * dt: 5 * 0.02 = 0.1 of the gap of 10000 gives 1000.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(KApproach(c.current, c.target, c.rate, c.dt), c.expected);
}

TEST(MathScalar, ClampKeepsNaN)
{
    EXPECT_EQ(KClamp(-2.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(KClamp(2.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(KClamp(0.25f, 0.0f, 1.0f), 0.25f);
    // NaN compares false with both limits, so neither may replace it.
    EXPECT_TRUE(std::isnan(KClamp(NAN, 0.0f, 1.0f)));
}
