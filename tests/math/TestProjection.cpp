// Projections and views: the clip-space results are worked by hand for
// right-handed view space (camera looking along -z) and depth 0..w.
#include "tests/math/KMathTestUtil.h"

#include <cmath>

namespace {

KVector4 Clip(const KVector3& viewPoint, const KMatrix& projection)
{
    KVector4 out;
    return KMatrixTransformRow(out, {viewPoint.x, viewPoint.y, viewPoint.z, 1.0f}, projection);
}

} // namespace

TEST(MathProjection, PerspectiveMapsNearToZeroAndFarToW)
{
    // 90 degrees, square: the near plane's corners are at x, y = +-near.
    KMatrix p;
    KMatrixPerspective(p, KPi / 2, 1.0f, 1.0f, 100.0f, 1.0f);
    struct Case {
        KVector3 view;
        KVector4 clip;
    } cases[] = {
        {{0, 0, -1}, {0, 0, 0, 1}},            // near plane: depth 0
        {{0, 0, -100}, {0, 0, 100, 100}},      // far plane: depth w
        {{1, 1, -1}, {1, 1, 0, 1}},            // near corner
        {{-50, 25, -100}, {-50, 25, 100, 100}}, // half way across the far plane
        {{0, 0, -2}, {0, 0, 100.0f / 99.0f, 2}},
    };
    for (const Case& c : cases)
        ExpectNear(Clip(c.view, p), c.clip, 1e-4f);

    // In front of the near plane depth goes negative, behind the far plane past w.
    EXPECT_LT(Clip({0, 0, -0.5f}, p).z, 0.0f);
    const KVector4 beyond = Clip({0, 0, -200}, p);
    EXPECT_GT(beyond.z, beyond.w);
}

TEST(MathProjection, PerspectiveKeepsTheReferenceHorizontalViewOnNarrowScreens)
{
    const float fovY = KPi / 3;
    const float cotHalf = 1.0f / std::tan(fovY / 2);
    const float wide = 16.0f / 9.0f;
    struct Case {
        float aspect;
        float xs, ys;
    } cases[] = {
        {wide, cotHalf / wide, cotHalf},                          // the reference itself: fovY as given
        {21.0f / 9.0f, cotHalf * 9.0f / 21.0f, cotHalf},          // wider: fovY as given
        {4.0f / 3.0f, cotHalf / wide, cotHalf / wide * 4.0f / 3.0f}, // narrower: 16:9 width kept
    };
    for (const Case& c : cases) {
        KMatrix p;
        KMatrixPerspective(p, fovY, c.aspect, 0.5f, 10.0f, wide);
        EXPECT_NEAR(p.m[0][0], c.xs, 1e-5f) << c.aspect;
        EXPECT_NEAR(p.m[1][1], c.ys, 1e-5f) << c.aspect;
    }
    // On 4:3 the vertical view widened: ys smaller than at 16:9.
    KMatrix narrow;
    KMatrixPerspective(narrow, fovY, 4.0f / 3.0f, 0.5f, 10.0f, wide);
    EXPECT_LT(narrow.m[1][1], cotHalf);
}

TEST(MathProjection, OrthographicMapsTheBoxOntoTheClipCube)
{
    KMatrix p;
    KMatrixOrthographic(p, -2.0f, 2.0f, 1.0f, -1.0f, 0.5f, 10.5f);
    struct Case {
        KVector3 view;
        KVector4 clip;
    } cases[] = {
        {{-2, 1, -0.5f}, {-1, 1, 0, 1}},   // left, top, near
        {{2, -1, -10.5f}, {1, -1, 1, 1}},  // right, bottom, far
        {{0, 0, -5.5f}, {0, 0, 0.5f, 1}},  // centre
    };
    for (const Case& c : cases)
        ExpectNear(Clip(c.view, p), c.clip);

    // An off-centre box: screen pixels 0..640 by 0..480, y down.
    KMatrixOrthographic(p, 0.0f, 640.0f, 0.0f, 480.0f, 0.0f, 1.0f);
    ExpectNear(Clip({0, 0, 0}, p), {-1, 1, 0, 1});
    ExpectNear(Clip({640, 480, -1}, p), {1, -1, 1, 1});
}

TEST(MathProjection, ViewFromCameraBasisPutsForwardAtMinusZ)
{
    // The camera's default basis: forward +x, left +y, up +z, here from (1, 2, 3).
    KMatrix v;
    KMatrixViewFromBasis(v, {1, 2, 3}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});
    struct Case {
        KVector3 world, view;
    } cases[] = {
        {{1, 2, 3}, {0, 0, 0}},
        {{6, 2, 3}, {0, 0, -5}}, // ahead
        {{1, 3, 3}, {-1, 0, 0}}, // to the left
        {{1, 2, 4}, {0, 1, 0}},  // above
    };
    for (const Case& c : cases)
        ExpectNear(KMatrixTransformPoint(c.world, v), c.view);
}

TEST(MathProjection, LookAtSeesTheTargetStraightAhead)
{
    struct Case {
        KVector3 eye, target, up;
        KVector3 world, view;
    } cases[] = {
        // Looking down -z with y up: the view is a plain shift by -eye.
        {{1, 2, 3}, {1, 2, -7}, {0, 1, 0}, {1, 2, -7}, {0, 0, -10}},
        {{1, 2, 3}, {1, 2, -7}, {0, 1, 0}, {2, 2, 3}, {1, 0, 0}},
        {{1, 2, 3}, {1, 2, -7}, {0, 1, 0}, {1, 3, 3}, {0, 1, 0}},
        // From +x toward the origin, z up: +y lies to the camera's right.
        {{5, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, -5}},
        {{5, 0, 0}, {0, 0, 0}, {0, 0, 1}, {5, 1, 0}, {1, 0, 0}},
        {{5, 0, 0}, {0, 0, 0}, {0, 0, 1}, {5, 0, 1}, {0, 1, 0}},
        // A tilted up vector is straightened against the line of sight.
        {{0, 0, 0}, {0, 0, -1}, {0, 1, -1}, {0, 1, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        KMatrix v;
        KMatrixLookAt(v, c.eye, c.target, c.up);
        ExpectNear(KMatrixTransformPoint(c.world, v), c.view);
    }
}

TEST(MathProjection, WorldViewProjectionPlacesAPointOnTheNearPlaneAtDepthZero)
{
    KMatrix world, view, projection, wvp;
    KMatrixTranslation(world, {0, 0, -1});
    KMatrixLookAt(view, {0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    KMatrixPerspective(projection, KPi / 2, 1.0f, 6.0f, 20.0f, 1.0f);
    KMatrixMultiply(wvp, world, view);
    KMatrixMultiplyInPlace(wvp, projection);
    // Local origin -> world (0, 0, -1) -> view (0, 0, -6): on the near plane.
    ExpectNear(Clip({0, 0, 0}, wvp), {0, 0, 0, 6}, 1e-4f);
    // Local (0, 0, -14) -> view (0, 0, -20): on the far plane.
    ExpectNear(Clip({0, 0, -14}, wvp), {0, 0, 20, 20}, 1e-4f);
}
