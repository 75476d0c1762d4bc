/*
 * The four-component dot product, with w counted like the others.
 */
#include "math/KVector4.h"

float KDot4(const KVector4& a, const KVector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
