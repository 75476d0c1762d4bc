#include "math/KColor.h"

namespace {

uint32_t PackChannel(float value)
{
    // Clamped while still a float: converting NaN or a value beyond int range
    // is undefined, and a colour setting typed by hand can be anything.
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return uint32_t(scaled);
}

} // namespace

uint32_t KPackColor(const KColor& color)
{
    return (PackChannel(color.a) << 24) | (PackChannel(color.r) << 16) | (PackChannel(color.g) << 8) |
           PackChannel(color.b);
}
