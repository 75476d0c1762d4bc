#pragma once
// Scalar helpers shared by the math types and their users.

constexpr float KPi = 3.14159265f;
constexpr float KTwoPi = 6.28318531f;

// True when |a - b| <= epsilon * min(|a|, |b|): the tolerance is relative to the
// smaller magnitude, so nothing but 0 is "approximately" 0.
bool KApproxEqual(float a, float b, float epsilon);

// Moves current toward target by the share rate * dt of the gap, clamped to
// 0..1 so a long step lands on the target instead of overshooting.
float KApproach(float current, float target, float rate, float dt);

// Unlike std::clamp, a NaN value stays NaN instead of depending on the order
// of the comparisons.
inline float KClamp(float value, float low, float high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}
