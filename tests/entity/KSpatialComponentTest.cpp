// Motion: the velocity Verlet step, interpolation between steps, the world
// matrix, the step's bookkeeping for jumping and riding entities, and the
// response of a velocity to a blocking contact.
#include "entity/KBasingComponent.h"
#include "entity/KJumpComponent.h"
#include "entity/KResponseMode.h"
#include "entity/KSpatialComponent.h"
#include "entity/KEntity.h"
#include "tests/math/KMathTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Steps a KSpatialComponent directly, with no collision object, and compares its states with
// values worked out by hand. Integrate advances Current and keeps the state before the step in
// Previous; Interpolate blends the two into Interpolated, from which the world matrix is built.
// Further tests put the component on entities with jump or basing components, which the same
// Integrate call updates. The last test calls the velocity response on its own.
constexpr float kStep = 1.0f / 60.0f;

// One step of 1/60 moves x by 6/60 = 0.1 and y by -3/60 = -0.05.
TEST(SpatialComponentTest, WithoutAccelerationAStepMovesByVelocityTimesDt)
{
    KSpatialComponent spatial;
    spatial.Current.Position = {1.0f, 2.0f, 3.0f};
    spatial.Current.Velocity = {6.0f, -3.0f, 0.5f};
    spatial.Integrate(kStep);
    ExpectNear(spatial.Current.Position, {1.1f, 1.95f, 3.0f + 0.5f * kStep});
    ExpectNear(spatial.Current.Velocity, {6.0f, -3.0f, 0.5f});
    ExpectNear(spatial.Previous.Position, {1.0f, 2.0f, 3.0f});
}

TEST(SpatialComponentTest, ANewAccelerationEntersTheVelocityHalfNowAndHalfNextStep)
{
    KSpatialComponent spatial;
    const float a = 12.0f, dt = 0.1f;
    // A step at zero acceleration, so that the next one has zero as its old acceleration.
    spatial.Integrate(dt);
    spatial.Current.Acceleration = {0.0f, 0.0f, a};
    spatial.Integrate(dt);
    // Velocity takes the mean of the old and new accelerations: 0.5 * (0 + 12) * 0.1 = 0.6.
    EXPECT_NEAR(0.5f * a * dt, spatial.Current.Velocity.z, 1e-6f);
    // The old acceleration was zero: no position change yet from a.
    EXPECT_NEAR(0.0f, spatial.Current.Position.z, 1e-6f);
    // Switched off again: only the old half is left to add.
    spatial.Current.Acceleration = {};
    // Position gains 0.6 * 0.1 from the velocity and 0.5 * 12 * 0.01 from the old acceleration,
    // 0.06 + 0.06 = 0.12. Velocity gains the other 0.6 and ends at 1.2.
    spatial.Integrate(dt);
    EXPECT_NEAR(a * dt, spatial.Current.Velocity.z, 1e-6f);
    // v·dt with the half step's velocity plus 0.5·a·dt².
    EXPECT_NEAR(0.5f * a * dt * dt + 0.5f * a * dt * dt, spatial.Current.Position.z, 1e-6f);
}

TEST(SpatialComponentTest, InterpolationReproducesThePreviousAndCurrentStatesAtItsEnds)
{
    KSpatialComponent spatial;
    spatial.Current.Velocity = {3.0f, 0.0f, 0.0f};
    spatial.Current.Scale = {2.0f, 2.0f, 2.0f};
    spatial.Integrate(kStep);
    // Set after the step, so Current and Previous differ in orientation and acceleration and a
    // mix-up of the two ends would show.
    spatial.Current.Orientation = KQuaternionFromAxisAngle({0.0f, 0.0f, 1.0f}, 1.0f);
    spatial.Current.Acceleration = {0.0f, 4.0f, 0.0f};

    spatial.Interpolate(0.0f);
    ExpectNear(spatial.Interpolated.Position, spatial.Previous.Position);
    ExpectNear(spatial.Interpolated.Scale, spatial.Previous.Scale);
    ExpectNear(spatial.Interpolated.Acceleration, spatial.Previous.Acceleration);
    ExpectNear(spatial.Interpolated.Orientation, spatial.Previous.Orientation);

    spatial.Interpolate(1.0f);
    ExpectNear(spatial.Interpolated.Position, spatial.Current.Position);
    ExpectNear(spatial.Interpolated.Scale, spatial.Current.Scale);
    ExpectNear(spatial.Interpolated.Velocity, spatial.Current.Velocity);
    ExpectNear(spatial.Interpolated.Acceleration, spatial.Current.Acceleration);
    ExpectNear(spatial.Interpolated.Orientation, spatial.Current.Orientation);
    // Interpolate saves its last result before it writes a new one. The call before this one was
    // at 0, so what it saved equals Previous; the order of these calls matters.
    ExpectNear(spatial.PreviousInterpolated.Position, spatial.Previous.Position);

    // Halfway, the move of 3 * kStep gives 1.5 * kStep, and the turn of 1 radian gives 0.5.
    spatial.Interpolate(0.5f);
    ExpectNear(spatial.Interpolated.Position, {1.5f * kStep, 0.0f, 0.0f});
    ExpectNear(spatial.Interpolated.Orientation, KQuaternionFromAxisAngle({0.0f, 0.0f, 1.0f}, 0.5f));
}

// Setting Current does not touch Interpolated, which starts at the origin with unit scale and no
// turn until Interpolate is called.
TEST(SpatialComponentTest, ANewComponentIsDrawnAtTheOriginUntilItsFirstFrame)
{
    KSpatialComponent spatial;
    spatial.Current.Position = {5.0f, 5.0f, 5.0f};
    ExpectNear(spatial.Interpolated.Position, {0.0f, 0.0f, 0.0f});
    ExpectNear(spatial.Interpolated.Scale, {1.0f, 1.0f, 1.0f});
    ExpectNear(spatial.Interpolated.Orientation, KQuaternion{});
}

TEST(SpatialComponentTest, TheWorldMatrixScalesThenTurnsThenMovesTheInterpolatedState)
{
    KSpatialComponent spatial;
    spatial.Interpolated.Scale = {2.0f, 2.0f, 2.0f};
    spatial.Interpolated.Orientation = KQuaternionFromAxisAngle({0.0f, 0.0f, 1.0f}, 1.5707963f);
    spatial.Interpolated.Position = {10.0f, 0.0f, 0.0f};
    KMatrix world;
    spatial.GetWorldMatrix(world);
    // The point (1, 0, 0) is scaled to (2, 0, 0), turned a quarter about z to (0, 2, 0) and moved
    // to (10, 2, 0). Moving before turning would give another result.
    ExpectNear(KMatrixTransformPoint({1.0f, 0.0f, 0.0f}, world), {10.0f, 2.0f, 0.0f});

    // An extra turn of the entity's own comes between the scale and the orientation.
    KMatrix extra;
    KQuaternion half = KQuaternionFromAxisAngle({0.0f, 0.0f, 1.0f}, 1.5707963f);
    KMatrixRotationQuaternion(extra, half);
    spatial.GetWorldMatrix(world, &extra);
    // With the extra quarter turn the scaled point reaches (-2, 0, 0) before the move, hence x =
    // 8.
    ExpectNear(KMatrixTransformPoint({1.0f, 0.0f, 0.0f}, world), {8.0f, 0.0f, 0.0f});
}

// Interpolate is not called here, so the values can only come from Current, unlike those of the
// world matrix.
TEST(SpatialComponentTest, TheTransformInterfaceReadsTheCurrentStateOfItsComponent)
{
    KSpatialComponent spatial;
    spatial.Current.Position = {1.0f, 2.0f, 3.0f};
    spatial.Current.Scale = {4.0f, 4.0f, 4.0f};
    ExpectNear(spatial.Transform.GetPosition(), {1.0f, 2.0f, 3.0f});
    ExpectNear(spatial.Transform.GetScale(), {4.0f, 4.0f, 4.0f});
    ExpectNear(spatial.Transform.GetOrientation(), KQuaternion{});
    EXPECT_EQ(&spatial, spatial.Transform.GetOwner());
}

// A global because the callback lambda captures nothing; the test resets it before counting.
int g_LeftGround = 0;

TEST(SpatialComponentTest, LeavingTheGroundRunsItsCallbackOnlyForTheFirstTakeOff)
{
    KEntity entity;
    auto* spatial = entity.AddComponent<KSpatialComponent>();
    auto* jump = entity.AddComponent<KJumpComponent>();
    jump->Limit = jump->Counter = 2;
    jump->OnLeaveGround = [](KEntity*) { ++g_LeftGround; };
    g_LeftGround = 0;
    jump->Grounded = true;
    jump->AtWall = true;
    // The contact flags last for one step: Integrate hands Grounded and AtWall to their Previously
    // fields and clears them. The callback runs with Counter at its Limit of 2, and Counter drops
    // to 1.
    spatial->Integrate(kStep);
    EXPECT_TRUE(jump->PreviouslyGrounded);
    EXPECT_FALSE(jump->Grounded);
    EXPECT_TRUE(jump->PreviouslyAtWall);
    EXPECT_FALSE(jump->AtWall);
    EXPECT_EQ(1, g_LeftGround);
    EXPECT_EQ(1, jump->Counter);
    // A second take-off before landing again (a double jump) counts down without the callback.
    jump->Grounded = true;
    spatial->Integrate(kStep);
    EXPECT_EQ(1, g_LeftGround);
    EXPECT_EQ(0, jump->Counter);
}

// The base moves 6 * 0.5 = 3 along x and the rider is carried by the same amount, keeping its own
// height. The rider's own Integrate is not called, so the whole move comes from the base.
TEST(SpatialComponentTest, RidersMoveByWhatTheirBaseMovedInTheStep)
{
    KEntity platform, rider, bystander;
    auto* base = platform.AddComponent<KSpatialComponent>();
    platform.AddComponent<KBasingComponent>()->Riders.Add(&rider);
    platform.FindComponent<KBasingComponent>()->Riders.Add(&bystander); // no spatial component: skipped
    auto* riding = rider.AddComponent<KSpatialComponent>();
    riding->Current.Position = {0.0f, 0.0f, 1.0f};
    base->Current.Velocity = {6.0f, 0.0f, 0.0f};
    base->Integrate(0.5f);
    ExpectNear(riding->Current.Position, {3.0f, 0.0f, 1.0f});
}

TEST(ResponseModeTest, ABlockingContactBendsTheVelocityByTheMode)
{
    // The part of v along the normal is p = (0, -1, 0). Stop gives zero, slide gives v - p = (1,
    // 0, 0) and bounce gives v - 2p = (1, 1, 0); an unknown mode such as 7 leaves v as it was. For
    // the normal (0, 4, 0), dividing by its squared length gives -4 / 16 * 4 = -1, the same p.
    const KVector3 v{1.0f, -1.0f, 0.0f}, floor{0.0f, 1.0f, 0.0f};
    struct Case {
        int32_t Mode;
        KVector3 Normal;
        KVector3 Expected;
    } cases[] = {
        {KResponseStop, floor, {0.0f, 0.0f, 0.0f}},
        {KResponseSlide, floor, {1.0f, 0.0f, 0.0f}},
        {KResponseBounce, floor, {1.0f, 1.0f, 0.0f}},
        {7, floor, v},
        // The normal need not be unit length.
        {KResponseSlide, {0.0f, 4.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        // A zero normal takes nothing away rather than making NaN.
        {KResponseSlide, {0.0f, 0.0f, 0.0f}, v},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode);
        ExpectNear(KApplyResponseMode(v, c.Normal, c.Mode), c.Expected);
    }
}

} // namespace
