#pragma once
// What a blocking contact does to a motion vector (a velocity, or the rest of
// a move), by the mover's response mode. p is the part of v along the contact
// normal n.
#include "math/KVector3.h"

#include <cstdint>

enum KResponseMode : int32_t {
    KResponseStop = 0,   // v becomes zero
    KResponseSlide = 1,  // v - p: only the part along the surface is kept
    KResponseBounce = 2, // v - 2p: reflected off the surface
};

// Any other mode leaves v alone. A zero normal has no direction to take away,
// so v is left alone too rather than turned into NaN.
inline KVector3 KApplyResponseMode(const KVector3& v, const KVector3& n, int32_t mode)
{
    float nn = KDot(n, n);
    KVector3 p = nn > 0.0f ? n * (KDot(v, n) / nn) : KVector3{};
    switch (mode) {
    case KResponseStop: return KVector3{};
    case KResponseSlide: return v - p;
    case KResponseBounce: return v - 2.0f * p;
    default: return v;
    }
}
