// The camera: its default basis, turns and their limits, projection, and the
// scene camera following the virtual backbuffer.
#include "core/KApplication.h"
#include "entity/KSceneCamera.h"
#include "tests/math/KMathTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Pitch, Yaw and the FieldOfView field of a perspective camera are in radians, while the
// constructor takes its field of view in degrees: 75 becomes about 1.309.
constexpr float kDegree = 0.017453292f;

// The angle of forward above the horizon, in degrees.
float Elevation(const KCamera& camera) { return std::asin(camera.Forward.z) / kDegree; }

TEST(CameraTest, ANewCameraLooksAlongXWithZUpAndYToItsLeft)
{
    KCamera camera(75.0f, 4.0f / 3.0f, 0.01f, 1000.0f);
    camera.UpdateMatrices();
    ExpectNear(camera.Forward, {1.0f, 0.0f, 0.0f});
    ExpectNear(camera.Left, {0.0f, 1.0f, 0.0f});
    ExpectNear(camera.Up, {0.0f, 0.0f, 1.0f});
    EXPECT_FALSE(camera.Dirty);
    EXPECT_NEAR(75.0f * kDegree, camera.FieldOfView, 1e-6f);
}

// A quarter turn carries forward from +x to +y, the camera's left. Forward changes at once; Dirty
// stays set to show that the matrices have not caught up.
TEST(CameraTest, YawTurnsForwardToTheLeftAboutTheReferenceUp)
{
    KCamera camera(75.0f, 1.0f, 0.01f, 1000.0f);
    camera.UpdateMatrices();
    camera.Yaw(1.5707963f);
    ExpectNear(camera.Forward, {0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(camera.Dirty);
}

TEST(CameraTest, PitchStopsOneDegreeShortOfStraightUpOrDown)
{
    struct Case {
        float Degrees;
        float Expected;
    } cases[] = {
        {45.0f, 45.0f}, {-45.0f, -45.0f}, {88.5f, 88.5f}, {89.5f, 89.0f}, {-89.5f, -89.0f}, {120.0f, 89.0f},
        {-179.0f, -89.0f},
    };
    for (const Case& c : cases) {
        // Turns add up, so each case needs a new camera.
        KCamera camera(75.0f, 1.0f, 0.01f, 1000.0f);
        camera.UpdateMatrices();
        camera.Pitch(c.Degrees * kDegree);
        // Near 89 degrees asin magnifies rounding: a step of 6e-8 in forward.z is about 2e-4
        // degrees, which the tolerance still allows.
        EXPECT_NEAR(c.Expected, Elevation(camera), 1e-3f) << c.Degrees;
        EXPECT_NEAR(0.0f, camera.Forward.y, 1e-6f) << c.Degrees;
        // Elevation alone cannot tell 60 degrees from 120, since both have the same sine; past the
        // pole forward.x turns negative.
        EXPECT_GT(camera.Forward.x, 0.0f) << "past the pole at " << c.Degrees;
    }
}

TEST(CameraTest, PitchNeverCarriesForwardOverThePole)
{
    KCamera camera(75.0f, 1.0f, 0.01f, 1000.0f);
    camera.UpdateMatrices();
    camera.Pitch(89.0f * kDegree);
    camera.UpdateMatrices();
    // Unlimited, this would reach 92 degrees, which reads as an elevation of 88 with forward.x
    // below zero.
    camera.Pitch(3.0f * kDegree);
    EXPECT_NEAR(89.0f, Elevation(camera), 1e-3f);
    EXPECT_GT(camera.Forward.x, 0.0f);

    // Two turns between matrix updates (two steps of mouse look in one frame)
    // meet the same limit: the check does not lean on a stale up.
    KCamera hasty(75.0f, 1.0f, 0.01f, 1000.0f);
    hasty.UpdateMatrices();
    hasty.Pitch(50.0f * kDegree);
    // The sum of 100 degrees must stop at 89, although no matrix update came between the turns.
    hasty.Pitch(50.0f * kDegree);
    EXPECT_NEAR(89.0f, Elevation(hasty), 1e-3f);
    EXPECT_GT(hasty.Forward.x, 0.0f);
}

TEST(CameraTest, APointOnTheForwardAxisProjectsToTheCentre)
{
    KCamera camera(60.0f, 16.0f / 9.0f, 0.5f, 100.0f);
    camera.Eye = {1.0f, 2.0f, 3.0f};
    camera.Yaw(0.7f);
    camera.Pitch(0.2f);
    // The distances lie just inside the near plane at 0.5, midway, and just inside the far plane
    // at 100, so depth must fall strictly between 0 and 1.
    for (float distance : {0.6f, 10.0f, 99.0f}) {
        KVector3 p = camera.Project(camera.Eye + camera.Forward * distance);
        EXPECT_NEAR(0.0f, p.x, 1e-4f) << distance;
        EXPECT_NEAR(0.0f, p.y, 1e-4f) << distance;
        EXPECT_GT(p.z, 0.0f);
        EXPECT_LT(p.z, 1.0f);
    }
}

TEST(CameraTest, PointsToTheLeftAndAboveProjectLeftAndUp)
{
    KCamera camera(90.0f, 1.0f, 0.1f, 100.0f);
    // Left is +y in the world but negative x on the screen. At 10 units ahead the half width is 10
    // * tan(45°) = 10, hence -1.
    KVector3 left = camera.Project({10.0f, 10.0f, 0.0f});
    KVector3 above = camera.Project({10.0f, 0.0f, 10.0f});
    // 45° off the axis of a 90° view lands on the edge.
    EXPECT_NEAR(-1.0f, left.x, 1e-4f);
    EXPECT_NEAR(0.0f, left.y, 1e-4f);
    EXPECT_NEAR(1.0f, above.y, 1e-4f);

    camera.Orthographic = true;
    camera.FieldOfView = 4.0f; // a view volume 4 units high
    // Writing the fields directly does not mark the camera, so the test does. Half the height is
    // 2, so an offset of 2 lands on the edge at any depth, 10 or 50.
    camera.Dirty = true;
    EXPECT_NEAR(1.0f, camera.Project({10.0f, 0.0f, 2.0f}).y, 1e-5f);
    EXPECT_NEAR(-1.0f, camera.Project({50.0f, 2.0f, 0.0f}).x, 1e-5f);
}

TEST(CameraTest, ANewVirtualSizeChangesTheAspectAndTheProjectionOnlyAtTheNextUpdate)
{
    KSceneCamera camera(75.0f, 4.0f / 3.0f, 0.01f, 1000.0f);
    EXPECT_FALSE(camera.Dirty);
    KMatrix before = camera.Projection;
    camera.OnVirtualSizeChanged(1920, 803);
    EXPECT_FLOAT_EQ(2.3910336f, camera.Aspect);
    EXPECT_TRUE(camera.Dirty);
    ExpectNear(camera.Projection, before);
    camera.UpdateMatrices();
    // The horizontal scale is inversely proportional to the aspect: going from 1.3333 to 2.3910
    // multiplies it by about 0.558.
    EXPECT_NEAR(before.m[0][0] * (4.0f / 3.0f) / 2.3910336f, camera.Projection.m[0][0], 1e-5f);
}

TEST(CameraTest, TheSceneCameraFollowsTheApplicationsDisplaySizesWhileItLives)
{
    KApplication app;
    KApplication::Register(&app);
    app.Fullscreen = false;
    app.WidthWindowed = 1920;
    app.HeightWindowed = 803;
    {
        // Starts with an aspect of 1, so 1920 / 803 = 2.391 can only have come from the
        // application.
        KSceneCamera camera(75.0f, 1.0f, 0.01f, 1000.0f);
        app.ComputeDisplaySizes();
        EXPECT_FLOAT_EQ(2.3910336f, camera.Aspect);
    }
    // Gone from the listeners: the next recomputation does not reach it.
    app.ComputeDisplaySizes();
    // The application is a local, so it is unregistered before it goes out of scope.
    KApplication::Register(nullptr);
}

} // namespace
