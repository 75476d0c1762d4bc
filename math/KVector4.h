/*
 * A plain packed value with componentwise arithmetic, w included, so subtracting two points with w
 * = 1 leaves a direction with w = 0.
 */
#pragma once
// Four floats: homogeneous points and four-component effect parameters.

struct KVector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Zero by default, so a matrix's translation has no effect until w is set.
    float w = 0.0f;
};
static_assert(sizeof(KVector4) == 4 * sizeof(float), "KVector4 is four packed floats");

inline KVector4 operator+(const KVector4& a, const KVector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline KVector4 operator-(const KVector4& a, const KVector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline KVector4 operator*(const KVector4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }

float KDot4(const KVector4& a, const KVector4& b);
