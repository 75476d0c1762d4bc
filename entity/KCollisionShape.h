#pragma once
// The primitive shapes a collision object shows a mover, already grown by the
// mover's size so that the mover is traced as a point, and the swept tests of
// a point against them.
//
// A record is a 32-bit type and 48 bytes of data, of which each type reads
// only its own: a sphere its centre and radius, a wall segment its two end
// points. A wall stands along z and is solid from its front side only, which
// faces (e.y, -e.x, 0) for the direction e from A to B: walls listed
// counter-clockwise (seen from +z) face outward.
#include "math/KVector3.h"

#include <cstdint>

struct KCollisionContact;

enum KCollisionShapeType : int32_t {
    KShapeSphere = 1,
    KShapeWallSegment = 5,
};

struct KCollisionShape {
    int32_t Type = 0;
    float Data[12] = {};

    static KCollisionShape Sphere(const KVector3& centre, float radius);
    static KCollisionShape WallSegment(const KVector3& a, const KVector3& b);

    KVector3 Point(int index) const { return {Data[3 * index], Data[3 * index + 1], Data[3 * index + 2]}; }
    float Radius() const { return Data[3]; }
};
static_assert(sizeof(KCollisionShape) == 52, "a shape record is a type and 48 bytes of data");

bool KIsFinite(const KVector3& v);

// Where the segment start -> end first meets the shape, pulled back by the
// skin distance along the surface normal. False when it does not meet it
// within the segment, when it starts inside, and for shape types the sweep
// does not know. Only Point, Normal and Fraction of the contact are written.
bool KSweepSphere(const KCollisionShape& sphere, const KVector3& start, const KVector3& end, float skin,
                  KCollisionContact& contact);
bool KSweepWallSegment(const KCollisionShape& wall, const KVector3& start, const KVector3& end, float skin,
                       KCollisionContact& contact);
bool KSweepShape(const KCollisionShape& shape, const KVector3& start, const KVector3& end, float skin,
                 KCollisionContact& contact);

// The skin adjustment: the fraction t of a hit at point p, lowered so that the
// mover stops skin short of the surface along n, and 0 when that is behind
// the start. Beyond the sub-move when the answer is above 1.
float KSkinFraction(const KVector3& start, const KVector3& end, const KVector3& n, const KVector3& p, float t,
                    float skin);
