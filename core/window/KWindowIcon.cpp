/*
 * Computes each pixel from two distances: the one to the pool's centre shapes the rim's ripple and
 * the alpha edge, the one to the spark shapes the glow.
 */
#include "core/window/KWindowIcon.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds to nearest: 0.5 gives 128 and 1.0 gives 255.
uint8_t ToByte(float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

float Smooth(float edge0, float edge1, float x)
{
    // The two edges must differ, or this divides by zero.
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

std::vector<uint8_t> KMakeWindowIcon(int32_t size)
{
    const int32_t n = size > 0 ? size : KWindowIconSize;
    const float scale = float(n) / float(KWindowIconSize);
    // Leaves a margin of one design unit: at size 32 the centre is 16 and the radius 15.
    const float centre = float(n) / 2.0f, radius = centre - scale;
    std::vector<uint8_t> pixels(size_t(n) * size_t(n) * 4);
    for (int32_t y = 0; y < n; ++y) {
        for (int32_t x = 0; x < n; ++x) {
            const float dx = float(x) + 0.5f - centre, dy = float(y) + 0.5f - centre;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Spark slightly above the centre, its glow falling off with distance.
            const float sx = dx / scale, sy = dy / scale + 3.0f;
            const float glow = std::exp(-(sx * sx + sy * sy) / 18.0f);
            // A faint ring that rises and falls again before the edge; at size 32 it starts at
            // distance 9, peaks at 12 and ends at 15.
            const float ripple = 0.12f * Smooth(radius - 6.0f * scale, radius - 3.0f * scale, d) *
                                 (1.0f - Smooth(radius - 3.0f * scale, radius, d));
            uint8_t* p = &pixels[(size_t(y) * size_t(n) + size_t(x)) * 4];
            p[0] = ToByte(0.04f + 0.95f * glow + ripple);
            p[1] = ToByte(0.10f + 1.00f * glow + 2.0f * ripple);
            p[2] = ToByte(0.12f + 0.35f * glow + ripple);
            p[3] = ToByte(1.0f - Smooth(radius - 1.0f, radius + 0.5f, d));
        }
    }
    return pixels;
}
