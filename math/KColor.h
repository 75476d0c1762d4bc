#pragma once
// An RGBA colour of four floats, nominally 0..1: effect colour parameters and
// clear colours.
#include <cstdint>

struct KColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};
static_assert(sizeof(KColor) == 4 * sizeof(float), "KColor is four packed floats");

// 0xAARRGGBB (bytes in memory: blue, green, red, alpha). Each channel is
// trunc(v * 255) clamped to 0..255, so 0.5 gives 127, not 128.
uint32_t KPackColor(const KColor& color);
