// The swept tests of a point against spheres and wall segments, with the
// skin distance that keeps movers off surfaces.
#include "entity/KCollisionContact.h"
#include "entity/KCollisionShape.h"
#include "tests/math/KMathTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Runs single sweeps through KSweepShape and compares the contact it fills with worked values. A
// table drives the first test: each row gives a shape, a move and a skin, and its contact is read
// only when a hit is expected. The second test covers a start already within the skin, where the
// contact must come at fraction zero.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Fraction is measured along the move from Start to End, not in world units. Fraction and Normal
// mean nothing in rows where Hits is false.
struct ShapeCase {
    const char* Name;
    KCollisionShape Shape;
    KVector3 Start, End;
    float Skin;
    bool Hits;
    float Fraction;
    KVector3 Normal;
};

TEST(CollisionShapeTest, SweptPointMeetsShapesWhereTheSkinLetsIt)
{
    const KCollisionShape ball = KCollisionShape::Sphere({0.5f, 0.0f, 0.0f}, 0.09375f);
    // Facing -x: A to B runs toward -y.
    const KCollisionShape wall = KCollisionShape::WallSegment({1.0f, 1.0f, 0.0f}, {1.0f, -1.0f, 0.0f});
    // The near surface of the ball is at 0.5 - 0.09375 = 0.40625, and a skin of 0.015 brings the
    // hit forward to 0.39125. For the move that ends at 0.4, short of the surface, the skin alone
    // makes the hit: 0.39125 / 0.4 = 0.978125. The wall at x = 1 is halfway along a move of 2, and
    // a skin of 0.1 gives 0.9 / 2 = 0.45.
    const ShapeCase cases[] = {
        {"grown sphere, no skin", ball, {0, 0, 0}, {1, 0, 0}, 0.0f, true, 0.40625f, {-1, 0, 0}},
        {"grown sphere, skin 0.015", ball, {0, 0, 0}, {1, 0, 0}, 0.015f, true, 0.39125f, {-1, 0, 0}},
        {"start inside the sphere", ball, {0.5f, 0.05f, 0}, {2, 0, 0}, 0.0f, false, 0, {}},
        {"line misses the sphere", ball, {0, 1, 0}, {1, 1, 0}, 0.0f, false, 0, {}},
        {"sphere beyond the end", ball, {0, 0, 0}, {0.3f, 0, 0}, 0.0f, false, 0, {}},
        {"sphere behind the start", ball, {1, 0, 0}, {2, 0, 0}, 0.0f, false, 0, {}},
        {"sphere just past the end, within the skin", ball, {0, 0, 0}, {0.4f, 0, 0}, 0.015f, true, 0.978125f,
         {-1, 0, 0}},
        {"zero-length move", ball, {0, 0, 0}, {0, 0, 0}, 0.0f, false, 0, {}},
        {"NaN radius", KCollisionShape::Sphere({0.5f, 0, 0}, kNaN), {0, 0, 0}, {1, 0, 0}, 0.0f, false, 0, {}},
        {"infinite centre", KCollisionShape::Sphere({kInf, 0, 0}, 1.0f), {0, 0, 0}, {1, 0, 0}, 0.0f, false, 0, {}},
        {"wall from the front", wall, {0, 0, 0}, {2, 0, 0}, 0.0f, true, 0.5f, {-1, 0, 0}},
        {"wall from the front, skin", wall, {0, 0, 0}, {2, 0, 0}, 0.1f, true, 0.45f, {-1, 0, 0}},
        {"wall from behind", wall, {2, 0, 0}, {0, 0, 0}, 0.0f, false, 0, {}},
        {"wall passed beside its end", wall, {0, 2, 0}, {2, 2, 0}, 0.0f, false, 0, {}},
        {"moving along the wall", wall, {0, 0, 0}, {0, 2, 0}, 0.0f, false, 0, {}},
        {"wall beyond the end", wall, {0, 0, 0}, {0.5f, 0, 0}, 0.0f, false, 0, {}},
        {"wall of no length", KCollisionShape::WallSegment({1, 0, 0}, {1, 0, 0}), {0, 0, 0}, {2, 0, 0}, 0.0f, false,
         0, {}},
        {"unknown shape type", KCollisionShape{3, {}}, {0, 0, 0}, {2, 0, 0}, 0.0f, false, 0, {}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        KCollisionContact contact;
        ASSERT_EQ(c.Hits, KSweepShape(c.Shape, c.Start, c.End, c.Skin, contact));
        if (!c.Hits)
            continue;
        EXPECT_NEAR(c.Fraction, contact.Fraction, 1e-6f);
        ExpectNear(contact.Normal, c.Normal);
        // The contact point is where the mover stops on its path, so with a skin it lies short of
        // the surface.
        ExpectNear(contact.Point, c.Start + (c.End - c.Start) * c.Fraction);
    }
}

// The skinned surface is at 0.485, behind the start at 0.49, so an unclamped fraction would be
// negative and push the mover back.
TEST(CollisionShapeTest, AMoveStartingInsideTheSkinDoesNotAdvance)
{
    const KCollisionShape ball = KCollisionShape::Sphere({1.0f, 0.0f, 0.0f}, 0.5f);
    KCollisionContact contact;
    // 0.01 from the surface, skin 0.015: the hit is at once.
    ASSERT_TRUE(KSweepShape(ball, {0.49f, 0.0f, 0.0f}, {0.8f, 0.0f, 0.0f}, 0.015f, contact));
    EXPECT_EQ(0.0f, contact.Fraction);
    ExpectNear(contact.Point, {0.49f, 0.0f, 0.0f});
}

} // namespace
