/*
 * Sweeps a point along a segment against spheres and one-sided walls and finds where it has to
 * stop. KSweepShape turns away non-finite records and picks the test by type. Each test finds the
 * raw hit fraction, has KSkinFraction pull it back, and writes the contact only after its last
 * check, so a miss leaves the caller's contact untouched.
 */
#include "entity/KCollisionShape.h"

#include "entity/KCollisionContact.h"

#include <algorithm>
#include <cmath>

KCollisionShape KCollisionShape::Sphere(const KVector3& centre, float radius)
{
    KCollisionShape shape;
    shape.Type = KShapeSphere;
    shape.Data[0] = centre.x;
    shape.Data[1] = centre.y;
    shape.Data[2] = centre.z;
    shape.Data[3] = radius;
    return shape;
}

KCollisionShape KCollisionShape::WallSegment(const KVector3& a, const KVector3& b)
{
    KCollisionShape shape;
    shape.Type = KShapeWallSegment;
    shape.Data[0] = a.x;
    shape.Data[1] = a.y;
    shape.Data[2] = a.z;
    shape.Data[3] = b.x;
    shape.Data[4] = b.y;
    shape.Data[5] = b.z;
    return shape;
}

bool KIsFinite(const KVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Solves for the fraction at which the mover is skin in front of the surface plane. Moving from x
// 0 to 10 against a surface at x 5 with normal (-1, 0, 0) and skin 0.015, e is -10 and the result
// 0.4985 instead of 0.5.
float KSkinFraction(const KVector3& start, const KVector3& end, const KVector3& n, const KVector3& p, float t,
                    float skin)
{
    const float d = KDot(n, start);
    const float e = KDot(n, end) - d;
    if (std::fabs(e) > 0.0f)
        t = std::min(t, (KDot(n, p) + skin - d) / e);
    return t > 0.0f ? t : 0.0f;
}

bool KSweepSphere(const KCollisionShape& sphere, const KVector3& start, const KVector3& end, float skin,
                  KCollisionContact& contact)
{
    const KVector3 centre = sphere.Point(0);
    const float r = sphere.Radius();
    const KVector3 d = end - start;
    const float a = KDot(d, d);
    if (!(a > 0.0f))
        return false;
    // With start x 0, end x 10, centre x 6 and radius 1: a is 100, h 60, o 36, and the root (60 -
    // 10) / 100 = 0.5. SweepPlainPoint in the registry repeats these products to drop misses
    // early, so both must change together.
    const KVector3 toCentre = centre - start;
    const float h = KDot(d, toCentre);
    const float o = KDot(toCentre, toCentre);
    // The nearer root. A line that misses gives NaN, a start inside the
    // sphere a root at or behind the start: neither is a hit.
    const float t = (h - std::sqrt(h * h - a * (o - r * r))) / a;
    if (!(t > 0.0f))
        return false;
    const KVector3 p = start + d * t;
    const KVector3 n = KNormalized(p - centre);
    const float fraction = KSkinFraction(start, end, n, p, t, skin);
    // Tested after the skin is taken off: head-on, a surface 10.01 away still stops a move of 10.
    if (!(fraction <= 1.0f))
        return false;
    contact.Point = start + d * fraction;
    contact.Normal = n;
    contact.Fraction = fraction;
    return true;
}

bool KSweepWallSegment(const KCollisionShape& wall, const KVector3& start, const KVector3& end, float skin,
                       KCollisionContact& contact)
{
    const KVector3 a = wall.Point(0);
    const KVector3 b = wall.Point(1);
    const KVector3 e = KNormalized(b - a);
    const KVector3 n{e.y, -e.x, 0.0f};
    const KVector3 d = end - start;
    const float approach = KDot(n, d);
    // Along or away from the front (a wall standing on a point has no front).
    if (!(approach < 0.0f))
        return false;
    // Negative when the start is already behind the front, so a mover can leave through the back.
    const float t = (KDot(n, a) - KDot(n, start)) / approach;
    if (t < 0.0f)
        return false;
    const KVector3 p = start + d * t;
    const float fraction = KSkinFraction(start, end, n, p, t, skin);
    if (!(fraction <= 1.0f))
        return false;
    const KVector3 point = start + d * fraction;
    const KVector3 ab = b - a;
    // A projection scaled by the wall's length: a wall 10 long accepts 0 to 100, both ends
    // included.
    const float along = KDot(point - a, ab);
    if (along < 0.0f || along > KDot(ab, ab))
        return false;
    contact.Point = point;
    contact.Normal = n;
    contact.Fraction = fraction;
    return true;
}

bool KSweepShape(const KCollisionShape& shape, const KVector3& start, const KVector3& end, float skin,
                 KCollisionContact& contact)
{
    // An object whose position went to NaN or infinity cannot be run into:
    // its shape would only turn the mover's end point into NaN.
    for (float value : shape.Data)
        if (!std::isfinite(value))
            return false;
    switch (shape.Type) {
    case KShapeSphere: return KSweepSphere(shape, start, end, skin, contact);
    case KShapeWallSegment: return KSweepWallSegment(shape, start, end, skin, contact);
    default: return false;
    }
}
