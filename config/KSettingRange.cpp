/*
 * Tests a number against a range, finds the nearest accepted one and words the range for messages.
 * Nearest asks Contains first, so a value that passes comes back unchanged.
 */
#include "config/KSettingRange.h"

#include "base/KText.h"

#include <cmath>

namespace {

bool Unbounded(double bound) { return std::fabs(bound) == std::numeric_limits<double>::max(); }

// Whole numbers as integers, others with the few decimals a range needs.
std::string NumberText(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return KFormatString("%.0f", value);
    return KFormatString("%g", value);
}

} // namespace

bool KSettingRange::Contains(double value) const
{
    if (!std::isfinite(value))
        return false;
    if (ZeroIsOff && value == 0.0)
        return true;
    return value >= Min && value <= Max;
}

double KSettingRange::Nearest(double value) const
{
    if (Contains(value))
        return value;
    // With a minimum of 1, the value 0.4 gives 1 and -3 gives 0.
    if (ZeroIsOff && value < Min)
        return value <= 0.0 ? 0.0 : Min;
    // NaN fails this comparison and would come out as Max, so the float callers test for a finite
    // value first.
    return value < Min ? Min : Max;
}

std::string KSettingRange::Describe() const
{
    std::string span;
    if (Unbounded(Min) && Unbounded(Max))
        span = "a finite number";
    else if (Unbounded(Max))
        span = "at least " + NumberText(Min);
    else if (Unbounded(Min))
        span = "at most " + NumberText(Max);
    else
        span = NumberText(Min) + " to " + NumberText(Max);
    return ZeroIsOff ? "0 (off) or " + span : span;
}
