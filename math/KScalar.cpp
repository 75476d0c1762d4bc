/*
 * A relative float comparison and a clamped step toward a target, both depending on nothing but
 * their arguments.
 */
#include "math/KScalar.h"

#include <algorithm>
#include <cmath>

bool KApproxEqual(float a, float b, float epsilon)
{
    return std::fabs(a - b) <= epsilon * std::min(std::fabs(a), std::fabs(b));
}

float KApproach(float current, float target, float rate, float dt)
{
    return current + (target - current) * KClamp(rate * dt, 0.0f, 1.0f);
}
