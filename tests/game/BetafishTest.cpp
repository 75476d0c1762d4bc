// The fish of a started game: where the sixty start, how they brake and stop
// at the mouth of the tube, and what a shot through one does - one score, one
// popup, one burst of debris, the fish sent back up the tube.
#include "entity/KCollisionRegistry.h"
#include "game/PlayerShot.h"
#include "game/Popup.h"
#include "render/scene/KParticleSystem.h"
#include "tests/game/GameplayTestSupport.h"

#include <cmath>

namespace {

using BetafishPlay = GameplaySession;

TEST_F(BetafishPlay, SixtyStartAtTheFarEndOnThreeRings)
{
    const std::vector<Betafish*> fish = Fish();
    ASSERT_EQ(60u, fish.size());
    int perRing[3] = {};
    for (Betafish* f : fish) {
        const KVector3& p = f->Spatial->Current.Position;
        EXPECT_EQ(10.0f, p.x);
        EXPECT_EQ(-1.0f, f->Spatial->Current.Velocity.x);
        const int ring = int(std::lround((f->RingParameter - 0.15f) / 0.35f));
        ASSERT_GE(ring, 0);
        ASSERT_LE(ring, 2);
        ++perRing[ring];
        EXPECT_NEAR(0.5f + 0.3f * f->RingParameter, std::hypot(p.y, p.z), 1e-5f);
    }
    EXPECT_EQ(20, perRing[0]);
    EXPECT_EQ(20, perRing[1]);
    EXPECT_EQ(20, perRing[2]);
    EXPECT_FLOAT_EQ(0.00015f, KCollisionRegistry::Instance().SkinDistance);
}

struct BrakeCase {
    float StartX;
    float VelocityXAfterStep; // the velocity the step's move used
    float MinXAfterStep;
};

TEST_F(BetafishPlay, BrakesNearTheMouthAndStopsAtHalfAUnit)
{
    const BrakeCase cases[] = {
        {0.7f, -0.13333334f, 0.69f},   // creeping: (0.7 - 0.5) / 1.5
        {1.9f, -0.93333334f, 1.88f},
        {2.5f, -1.0f, 2.48f},          // not braking yet: keeps its speed
        {0.45f, 0.0f, 0.5f},           // past the stop: put back on it, at rest
    };
    Betafish* fish = Fish().front();
    for (const BrakeCase& c : cases) {
        fish->Spatial->Current.Position.x = c.StartX;
        fish->Spatial->Current.Velocity.x = -1.0f;
        Step();
        EXPECT_NEAR(c.VelocityXAfterStep, fish->Spatial->Current.Velocity.x, 1e-5f) << c.StartX;
        EXPECT_GE(fish->Spatial->Current.Position.x, c.MinXAfterStep) << c.StartX;
    }
}

TEST_F(BetafishPlay, ACreepingFishReachesHalfAUnitAndStaysThere)
{
    Betafish* fish = Fish().front();
    fish->Spatial->Current.Position.x = 0.7f;
    fish->Spatial->Current.Velocity.x = 0.0f;
    for (int i = 0; i < 60 * 20; ++i) {
        Step();
        ASSERT_GE(fish->Spatial->Current.Position.x, 0.5f) << "step " << i;
    }
    EXPECT_NEAR(0.5f, fish->Spatial->Current.Position.x, 1e-3f);
    EXPECT_NEAR(0.0f, fish->Spatial->Current.Velocity.x, 1e-3f);
    // Still circling on its ring.
    const KVector3& p = fish->Spatial->Current.Position;
    EXPECT_NEAR(0.5f + 0.3f * fish->RingParameter, std::hypot(p.y, p.z), 1e-5f);
}

TEST_F(BetafishPlay, AShotThroughAFishScoresOnceAndSendsItBack)
{
    Betafish* target = Fish().front();
    KVector3& p = target->Spatial->Current.Position;
    p.x = 0.5f; // stopped at the mouth
    Step();
    const KVector3 at = target->Spatial->Current.Position;
    KParticleSystem* debris = Game->GetDebrisParticles();
    ASSERT_NE(nullptr, debris);
    const int debrisBefore = debris->Particles.Count();

    auto* shot = new PlayerShot();
    shot->Spatial->Current.Position = {at.x - 0.2f, at.y, at.z};
    shot->Spatial->Current.Velocity = {8.0f, 0.0f, 0.0f};
    Game->AddEntity(shot);

    int hitStep = -1;
    for (int i = 0; i < 6 && hitStep < 0; ++i) {
        Step();
        if (ThePlayer().Score > 0.0f)
            hitStep = i;
    }
    ASSERT_GE(hitStep, 0) << "the shot never met the fish";
    EXPECT_EQ(10000.0f, ThePlayer().Score);
    EXPECT_EQ(10.0f, target->Spatial->Current.Position.x);
    EXPECT_EQ(-1.0f, target->Spatial->Current.Velocity.x);
    EXPECT_EQ(1u, EntitiesOf<Popup>().size());
    EXPECT_EQ(debrisBefore + 100, debris->Particles.Count());

    // The shot flies on past x = 5 and goes; nothing scores twice.
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_EQ(10000.0f, ThePlayer().Score);
    EXPECT_TRUE(EntitiesOf<PlayerShot>().empty());
    EXPECT_EQ(60u, Fish().size());
}

// Fish pass through one another (none blocks another) and every fish is a
// mover: only a shot may score, or the fish circling at the mouth would score
// against each other with nobody playing. They meet when a step is long - at
// the few frames a second of a software rasteriser a fish's move reaches the
// place the fish ahead of it has not yet left - so the two minutes run at 60,
// then 10, then 3 steps a second.
TEST_F(BetafishPlay, SixtyFishCirclingForTwoMinutesScoreNothingAndAShotStillScoresOnce)
{
    KParticleSystem* debris = Game->GetDebrisParticles();
    ASSERT_NE(nullptr, debris);
    const struct {
        float Rate, Seconds;
    } stretches[] = {{60.0f, 40.0f}, {10.0f, 40.0f}, {3.0f, 40.0f}};
    for (const auto& stretch : stretches)
        for (int i = 0; i < int(stretch.Rate * stretch.Seconds); ++i) {
            Step(1.0f / stretch.Rate);
            ASSERT_EQ(0.0f, ThePlayer().Score) << "at " << Game->TickTime << " s, " << stretch.Rate << " steps a second";
        }
    EXPECT_TRUE(EntitiesOf<Popup>().empty());
    EXPECT_EQ(0, debris->Particles.Count());
    for (Betafish* fish : Fish())
        EXPECT_NEAR(0.5f, fish->Spatial->Current.Position.x, 1e-3f) << "a fish was sent back";

    Betafish* target = Fish().front();
    const KVector3 at = target->Spatial->Current.Position;
    auto* shot = new PlayerShot();
    shot->Spatial->Current.Position = {at.x - 0.2f, at.y, at.z};
    shot->Spatial->Current.Velocity = {8.0f, 0.0f, 0.0f};
    Game->AddEntity(shot);
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_EQ(10000.0f, ThePlayer().Score);
    EXPECT_GT(target->Spatial->Current.Position.x, 5.0f) << "the fish that was hit goes back up the tube";
    EXPECT_TRUE(EntitiesOf<PlayerShot>().empty());
}

// The case the long run above waits for, set up at once: a fish whose one
// long move runs straight through the fish just ahead of it on its ring.
TEST_F(BetafishPlay, AFishMovingThroughAnotherFishDoesNothing)
{
    Betafish* mover = Fish()[0];
    Betafish* other = Fish()[1];
    for (Betafish* fish : {mover, other}) {
        fish->RingParameter = 0.15f;
        fish->Spatial->Current.Position = {0.5f, 0.0f, -0.545f};
        fish->Spatial->Current.Velocity = {};
    }
    Step();
    const KVector3 at = mover->Spatial->Current.Position;
    const KVector3 v = mover->Spatial->Current.Velocity;
    ASSERT_GT(KLength(v), 0.1f);
    // Ahead on the ring by 0.07, just clear of the two radii (1/16).
    const KVector3 ahead = at + KNormalized(v) * 0.07f;
    other->Spatial->Current.Position = KVector3{0.5f, ahead.y, ahead.z};
    other->Spatial->Current.Velocity = {};
    KParticleSystem* debris = Game->GetDebrisParticles();
    const int debrisBefore = debris->Particles.Count();
    // The move of one long step, about 0.17, straight through the other fish.
    mover->Spatial->Integrate(0.5f);
    const KVector3 moved = mover->Spatial->Current.Position - at;
    ASSERT_GT(KLength(moved), 0.14f) << "the step did not carry the fish past the other";
    EXPECT_EQ(0.0f, ThePlayer().Score);
    EXPECT_TRUE(EntitiesOf<Popup>().empty());
    EXPECT_EQ(debrisBefore, debris->Particles.Count());
    EXPECT_EQ(0.5f, mover->Spatial->Current.Position.x);
    EXPECT_EQ(0.5f, other->Spatial->Current.Position.x);
}

TEST_F(BetafishPlay, AFishMovingIntoAShotBouncesWithoutScoring)
{
    Betafish* target = Fish().front();
    target->Spatial->Current.Position.x = 0.5f;
    Step();
    const KVector3 at = target->Spatial->Current.Position;
    // A shot parked just ahead of the fish on its circle: the fish runs into it.
    auto* shot = new PlayerShot();
    const KVector3 v = target->Spatial->Current.Velocity;
    // Outside the two radii (1/32 + 0.01): a mover that starts inside meets nothing.
    const KVector3 parked = at + KVector3{0.0f, v.y, v.z} * (10.0f * kStep);
    ASSERT_GT(KLength(parked - at), 1.0f / 32.0f + 0.01f);
    shot->Spatial->Current.Position = parked;
    Game->AddEntity(shot);
    for (int i = 0; i < 20; ++i)
        Step();
    EXPECT_EQ(0.0f, ThePlayer().Score);
    EXPECT_EQ(0.5f, target->Spatial->Current.Position.x);
    // Held behind the shot, not through it.
    EXPECT_GT(KLength(target->Spatial->Current.Position - parked), 1.0f / 32.0f + 0.01f - 1e-3f);
}

TEST_F(BetafishPlay, ThePopupFliesToTheScoreFadesAndGoesAfterASecond)
{
    Betafish* target = Fish().front();
    target->Spatial->Current.Position.x = 0.5f;
    Play(1);
    auto* shot = new PlayerShot();
    shot->Spatial->Current.Position = target->Spatial->Current.Position - KVector3{0.2f, 0.0f, 0.0f};
    shot->Spatial->Current.Velocity = {8.0f, 0.0f, 0.0f};
    Game->AddEntity(shot);
    for (int i = 0; i < 6 && EntitiesOf<Popup>().empty(); ++i)
        Play(1);
    ASSERT_EQ(1u, EntitiesOf<Popup>().size());
    Popup* popup = EntitiesOf<Popup>().front();
    EXPECT_EQ("+10000", popup->Text);
    EXPECT_FLOAT_EQ(popup->StartTime + 1.0f, popup->EndTime);
    // It flies to the score: 32, 32 of the 1836.52 x 768 virtual screen.
    EXPECT_FLOAT_EQ(0.017424f, popup->EndX);
    EXPECT_FLOAT_EQ(0.041667f, popup->EndY);
    const float startX = popup->StartX, startY = popup->StartY;
    Play(30);
    ASSERT_EQ(1u, EntitiesOf<Popup>().size());
    // Half way in time is half way in place (the smootherstep's middle).
    EXPECT_NEAR(0.5f, popup->Alpha, 0.1f);
    EXPECT_NEAR((startX + popup->EndX) / 2.0f, popup->X, 0.1f * std::fabs(startX - popup->EndX) + 1e-4f);
    EXPECT_NEAR((startY + popup->EndY) / 2.0f, popup->Y, 0.1f * std::fabs(startY - popup->EndY) + 1e-4f);
    ClearTexts();
    Frame();
    EXPECT_TRUE(Queued("+10000"));
    Play(31);
    EXPECT_TRUE(EntitiesOf<Popup>().empty());
}

} // namespace
