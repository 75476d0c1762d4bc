#pragma once
// Small numeric helpers of the game's rules: the eased curve the zoom, the
// popups and the star drift share, and the random numbers its formulas were
// tuned with.
#include "platform/KPlatformRandom.h"

// 0 at u = 0 and 1 at u = 1 with zero first and second derivatives at both
// ends; callers clamp u to 0..1 where they need to.
inline float Smootherstep(float u) { return u * u * u * (u * (6.0f * u - 15.0f) + 10.0f); }

// The 15-bit generator over 0..1, as the formulas divide it (rand()/32767).
inline float RandUnit() { return float(KPlatform::Rand()) / 32767.0f; }
