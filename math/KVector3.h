#pragma once
// Three floats: positions, directions and scales.

struct KVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
static_assert(sizeof(KVector3) == 3 * sizeof(float), "KVector3 is three packed floats");

inline KVector3 operator+(const KVector3& a, const KVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline KVector3 operator-(const KVector3& a, const KVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline KVector3 operator-(const KVector3& v) { return {-v.x, -v.y, -v.z}; }
inline KVector3 operator*(const KVector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
inline KVector3 operator*(float s, const KVector3& v) { return {s * v.x, s * v.y, s * v.z}; }
inline KVector3& operator+=(KVector3& a, const KVector3& b) { return a = a + b; }
inline KVector3& operator-=(KVector3& a, const KVector3& b) { return a = a - b; }
inline KVector3& operator*=(KVector3& v, float s) { return v = v * s; }

inline float KDot(const KVector3& a, const KVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline KVector3 KCross(const KVector3& a, const KVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float KLength(const KVector3& v);

// Unit length, or the zero vector when v has no length (never NaN from zero).
KVector3 KNormalized(const KVector3& v);
KVector3& KNormalize(KVector3& v);

// Uniform over the sphere. Draws two KPlatform::Rand() values: the first sets
// the longitude, the second the latitude.
KVector3 KRandomUnitVector();
