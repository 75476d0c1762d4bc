// An entity's step through the collision system: hit callbacks, the end
// point, the velocity response by mode, the skin, and callbacks that delete
// collision objects while the contacts are being answered.
#include "entity/KBasingComponent.h"
#include "entity/KResponseMode.h"
#include "tests/entity/CollisionTestSupport.h"
#include "tests/math/KMathTestUtil.h"

#include <cmath>

namespace {

// Moves bodies with KSpatialComponent::Integrate while their collision objects are registered, and
// reads the outcome from the hit log, the velocity and the position. A step sweeps the mover along
// its path, calls the hit callbacks of what it meets, bends the velocity where a target blocks and
// then reports contacts to the mover's own callback. The later tests delete collision objects from
// within those callbacks, so the step must check what still exists as it goes.
constexpr float kStep = 1.0f / 60.0f;

class SpatialCollisionTest : public CollisionTest {};

// Each step covers 0.1, so the fifth runs from 0.4 to 0.5 and enters the fish's sphere, grown by
// the shot to 0.04125. The sixth starts inside that sphere, and a sweep from inside reports no
// hit, so the log has one line. The fish does not block, so the shot covers the full 12 * 0.1 =
// 1.2.
TEST_F(SpatialCollisionTest, AShotThroughAPassingSphereHitsItOnceAndFliesOn)
{
    Body& shot = Make("shot", {0.0f, 0.0f, 0.0f}, 0.01f);
    Body& fish = Make("fish", {0.5f, 0.0f, 0.0f}, 0.03125f);
    fish.Point->OnHit = LogHit;
    shot.Spatial->Current.Velocity = {6.0f, 0.0f, 0.0f};
    for (int step = 0; step < 12; ++step)
        shot.Spatial->Integrate(kStep);
    EXPECT_EQ(std::vector<std::string>{"fish hit by shot"}, Log());
    EXPECT_NEAR(1.2f, shot.Spatial->Current.Position.x, 1e-4f);
    ExpectNear(shot.Spatial->Current.Velocity, {6.0f, 0.0f, 0.0f});
}

// One step covers 600 / 60 = 10 units and passes the target at 5, so an overlap test at the end
// point would miss it.
TEST_F(SpatialCollisionTest, AMoverFastEnoughToJumpAThinTargetStillHitsIt)
{
    Body& shot = Make("shot", {0.0f, 0.0f, 0.0f}, 0.01f);
    Body& target = Make("target", {5.0f, 0.0f, 0.0f}, 0.001f);
    target.Point->OnHit = LogHit;
    shot.Spatial->Current.Velocity = {600.0f, 0.0f, 0.0f};
    shot.Spatial->Integrate(kStep);
    EXPECT_EQ(std::vector<std::string>{"target hit by shot"}, Log());
}

// The centres are 0.1 apart with radii adding up to 0.2, so the bodies overlap; without movement
// there is still no hit.
TEST_F(SpatialCollisionTest, AMoverAtRestCallsNoHitCallbacks)
{
    Body& mover = Make("mover", {0.0f, 0.0f, 0.0f}, 0.1f);
    Body& touching = Make("touching", {0.1f, 0.0f, 0.0f}, 0.1f);
    touching.Point->OnHit = LogHit;
    mover.Spatial->Integrate(kStep);
    EXPECT_TRUE(Log().empty());
}

struct ResponseCase {
    int32_t Mode;
    KVector3 Velocity;
};

TEST_F(SpatialCollisionTest, ABlockingSphereStopsSlidesOrBouncesTheMoverByItsMode)
{
    // Grown radius 0.5 met 0.3 off its centre line: the contact normal is
    // (-0.8, 0.6), and a velocity of (60, 0) has p = (38.4, -28.8) along it.
    const ResponseCase cases[] = {
        {KResponseStop, {0.0f, 0.0f, 0.0f}},
        {KResponseSlide, {21.6f, 28.8f, 0.0f}},
        {KResponseBounce, {-16.8f, 57.6f, 0.0f}},
    };
    for (const ResponseCase& c : cases) {
        SCOPED_TRACE(c.Mode);
        // Removes the bodies of the row before, which would otherwise stand in the way of this
        // one.
        Bodies.clear();
        Body& ball = Make("ball", {1.0f, 0.0f, 0.0f}, 0.5f);
        ball.Point->OnBlocks = AlwaysBlocks;
        ball.Point->OnHit = LogHit;
        Body& mover = Make("mover", {0.0f, 0.3f, 0.0f}, 0.0f, c.Mode);
        mover.Spatial->Current.Velocity = {60.0f, 0.0f, 0.0f};
        mover.Spatial->Integrate(kStep);
        // Slide takes p away once, (60 - 38.4, 28.8) = (21.6, 28.8), and bounce takes it twice,
        // (60 - 76.8, 57.6) = (-16.8, 57.6).
        ExpectNear(mover.Spatial->Current.Velocity, c.Velocity, 1e-3f);
        // Never inside the ball.
        const KVector3 offset = mover.Spatial->Current.Position - ball.Spatial->Current.Position;
        EXPECT_GE(KLength(offset), 0.5f);
    }
    // The log is not cleared between rows: one hit for each of the three, with no second hit after
    // the velocity was bent.
    EXPECT_EQ(3u, Log().size());
}

TEST_F(SpatialCollisionTest, TheSkinKeepsAMoverRestingOnASurfaceOffIt)
{
    const float skin = KCollisionRegistry::Instance().SkinDistance;
    Body& ground = Make("ground", {0.0f, 0.0f, 0.0f}, 1.0f);
    ground.Point->OnBlocks = AlwaysBlocks;
    Body& mover = Make("mover", {0.0f, 1.2f, 0.0f}, 0.0f, KResponseSlide);
    // The pull stays on for all 240 steps, so after landing the mover is pressed into the surface
    // again and again, and any small loss of the gap would add up.
    mover.Spatial->Current.Acceleration = {0.0f, -10.0f, 0.0f};
    for (int step = 0; step < 240; ++step) {
        mover.Spatial->Integrate(kStep);
        // The ground's top is at y = 1 and the mover has no radius, so y - 1 is the gap itself.
        // The factor 0.99 leaves room for rounding.
        ASSERT_GE(mover.Spatial->Current.Position.y - 1.0f, skin * 0.99f) << "step " << step;
    }
    EXPECT_NEAR(1.0f + skin, mover.Spatial->Current.Position.y, skin * 0.1f);
}

TEST_F(SpatialCollisionTest, TheContactCallbackSeesEachContactAfterTheVelocityResponse)
{
    // Static because the callback captures nothing, and therefore cleared before use.
    static std::vector<KVector3> seen;
    seen.clear();
    Body& wall = Make("wall", {1.0f, 0.0f, 0.0f}, 0.5f);
    wall.Point->OnBlocks = AlwaysBlocks;
    Body& mover = Make("mover", {0.0f, 0.0f, 0.0f}, 0.0f, KResponseBounce);
    mover.Spatial->Current.Velocity = {60.0f, 0.0f, 0.0f};
    mover.Spatial->SetContactCallback([](KEntity* entity, const KCollisionContact&) {
        seen.push_back(static_cast<Body*>(entity)->Spatial->Current.Velocity);
    });
    mover.Spatial->Integrate(kStep);
    ASSERT_EQ(1u, seen.size());
    // The mover meets the wall head on, so bounce turns 60 into -60. A callback run before the
    // response would have seen 60.
    ExpectNear(seen[0], {-60.0f, 0.0f, 0.0f});
}

// The base moves 60 / 60 = 1 and would meet the blocking rider after 0.3 if it were not left out
// of the sweep. Both sides of the link are set: Riders on the base and RidesOn on the rider.
TEST_F(SpatialCollisionTest, ARiderIsNotRunIntoByTheEntityItRides)
{
    Body& base = Make("base", {0.0f, 0.0f, 0.0f}, 0.1f);
    Body& rider = Make("rider", {0.5f, 0.0f, 0.0f}, 0.1f);
    rider.Point->OnHit = LogHit;
    rider.Point->OnBlocks = AlwaysBlocks;
    base.AddComponent<KBasingComponent>()->Riders.Add(&rider);
    rider.AddComponent<KBasingComponent>()->RidesOn = &base;
    base.Spatial->Current.Velocity = {60.0f, 0.0f, 0.0f};
    base.Spatial->Integrate(kStep);
    EXPECT_TRUE(Log().empty());
    EXPECT_NEAR(1.0f, base.Spatial->Current.Position.x, 1e-5f);
    EXPECT_NEAR(1.5f, rider.Spatial->Current.Position.x, 1e-5f);
}

// The first target's hit deletes the second target's collision object and
// the mover's own, as a game callback tearing things down might.
std::vector<Body*> g_Victims;
// Logs first, because the mover may itself be among the victims and its collision object is gone
// after the loop. The list is emptied so that a later hit deletes nothing twice; the bodies
// themselves stay alive.
bool HitAndDelete(KCollisionInterface* mover, const KCollisionContact& contact)
{
    LogHit(mover, contact);
    for (Body* victim : g_Victims)
        victim->DeleteCollision();
    g_Victims.clear();
    return true;
}

// One step from 0 to 1 crosses both targets, so both contacts are already gathered when the first
// hit deletes the second target's object.
TEST_F(SpatialCollisionTest, AHitCallbackMayDeleteCollisionObjectsStillToBeAnswered)
{
    static int contactsSeen = 0, contactsWithoutOther = 0;
    contactsSeen = contactsWithoutOther = 0;
    Body& shot = Make("shot", {0.0f, 0.0f, 0.0f}, 0.01f);
    Body& first = Make("first", {0.3f, 0.0f, 0.0f}, 0.05f);
    Body& second = Make("second", {0.6f, 0.0f, 0.0f}, 0.05f);
    first.Point->OnHit = HitAndDelete;
    second.Point->OnHit = LogHit;
    shot.Spatial->SetContactCallback([](KEntity*, const KCollisionContact& contact) {
        ++contactsSeen;
        contactsWithoutOther += contact.Other ? 0 : 1;
    });
    g_Victims = {&second};
    shot.Spatial->Current.Velocity = {60.0f, 0.0f, 0.0f};
    shot.Spatial->Integrate(kStep);
    EXPECT_EQ(std::vector<std::string>{"first hit by shot"}, Log());
    // The second contact is still reported, but with Other set to null and without its hit
    // callback.
    EXPECT_EQ(2, contactsSeen);
    EXPECT_EQ(1, contactsWithoutOther);
    // The shot and the first target are left.
    EXPECT_EQ(2, KCollisionRegistry::Instance().Count());

    // Now the mover's own object goes in the callback: the step finishes
    // without asking it anything more.
    CollisionLog::Get().Lines.clear();
    Body& third = Make("third", {1.3f, 0.0f, 0.0f}, 0.05f);
    third.Point->OnHit = HitAndDelete;
    third.Point->OnBlocks = AlwaysBlocks;
    g_Victims = {&shot};
    // The shot starts at x = 1 and meets the third target on the way to 2. Its own collision
    // object is deleted in that hit.
    shot.Spatial->Integrate(kStep);
    EXPECT_EQ(std::vector<std::string>{"third hit by shot"}, Log());
    EXPECT_EQ(nullptr, shot.Collision->Object);
    // The target blocks, yet the velocity is not bent, since the response is dropped along with
    // the mover's object.
    EXPECT_GT(shot.Spatial->Current.Velocity.x, 0.0f);
    // With no collision object left, later steps move freely.
    shot.Spatial->Integrate(kStep);
    EXPECT_GT(shot.Spatial->Current.Position.x, 1.3f);
}

// The bodies overlap, so a sweep let through could report a hit. Ordered comparisons with NaN are
// false, so a NaN speed has to be turned away on purpose.
TEST_F(SpatialCollisionTest, ANaNVelocityNeverReachesTheSweep)
{
    Body& mover = Make("mover", {0.0f, 0.0f, 0.0f}, 0.1f);
    Body& other = Make("other", {0.01f, 0.0f, 0.0f}, 0.1f);
    other.Point->OnHit = LogHit;
    mover.Spatial->Current.Velocity = {std::nanf(""), 0.0f, 0.0f};
    mover.Spatial->Integrate(kStep);
    EXPECT_TRUE(Log().empty());
}

} // namespace
