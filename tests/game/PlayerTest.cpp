// The player's ship under the keys: it coasts to a stop, a diagonal is no
// faster than a straight move, it never leaves its depth or its ring, and
// Fire sends a shot down the tube from where it is.
#include "entity/KCamera.h"
#include "game/PictureQuad.h"
#include "game/PlayerShot.h"
#include "tests/game/GameplayTestSupport.h"

#include <cmath>

namespace {

using PlayerPlay = GameplaySession;

float RingRadius(const KVector3& p) { return std::hypot(p.y, p.z); }

TEST_F(PlayerPlay, StartsAtItsDepthOnTopOfTheRing)
{
    const KVector3& p = ThePlayer().Spatial->Current.Position;
    EXPECT_EQ(0.03f, p.x);
    EXPECT_EQ(0.0f, p.y);
    EXPECT_EQ(0.65f, p.z);
    EXPECT_EQ(-1, ThePlayer().GetPriority());
}

TEST_F(PlayerPlay, WithNoInputTheShipCoastsToAStop)
{
    ThePlayer().Spatial->Current.Velocity = {0.0f, 0.3f, 0.0f};
    const KVector3 start = ThePlayer().Spatial->Current.Position;
    Play(60);
    // A drag of 3 a second: e^-3 of the speed is left after a second.
    EXPECT_NEAR(0.3f * std::exp(-3.0f), KLength(ThePlayer().Spatial->Current.Velocity), 0.003f);
    // It glides at most speed / drag.
    EXPECT_LT(KLength(ThePlayer().Spatial->Current.Position - start), 0.1f + 1e-3f);
}

TEST_F(PlayerPlay, ADiagonalIsNoFasterThanAStraightMove)
{
    Press(KeyLeft);
    Play(30);
    const float straight = KLength(ThePlayer().Spatial->Current.Velocity);
    ReleaseAll();
    Play(300); // to rest again
    ASSERT_LT(KLength(ThePlayer().Spatial->Current.Velocity), 1e-4f);
    Press(KeyLeft);
    Press(KeyDown);
    Play(30);
    const float diagonal = KLength(ThePlayer().Spatial->Current.Velocity);
    EXPECT_GT(straight, 0.1f);
    EXPECT_NEAR(straight, diagonal, 1e-3f);
    // Thrust 1.25 against drag 3: the top speed is 1.25 / 3.
    Play(600);
    EXPECT_NEAR(1.25f / 3.0f, KLength(ThePlayer().Spatial->Current.Velocity), 1e-3f);
}

struct SteeringCase {
    const char* Name;
    std::vector<GameKey> Keys;
};

TEST_F(PlayerPlay, TheShipKeepsItsDepthAndItsRingWhateverTheKeys)
{
    const SteeringCase cases[] = {
        {"up into the outer wall", {KeyUp}},
        {"down onto the inner tube", {KeyDown}},
        {"round the ring", {KeyLeft}},
        {"diagonally", {KeyRight, KeyDown}},
        {"against itself", {KeyLeft, KeyRight, KeyUp}},
    };
    for (const SteeringCase& c : cases) {
        ReleaseAll();
        for (GameKey key : c.Keys)
            Press(key);
        for (int i = 0; i < 240; ++i) {
            Step();
            Frame();
            const KVector3& p = ThePlayer().Spatial->Current.Position;
            ASSERT_EQ(0.03f, p.x) << c.Name << ", step " << i;
            ASSERT_GE(RingRadius(p), Player::MinRingRadius - 1e-6f) << c.Name << ", step " << i;
            ASSERT_LE(RingRadius(p), Player::MaxRingRadius + 1e-6f) << c.Name << ", step " << i;
        }
    }
}

TEST_F(PlayerPlay, FireSendsOneShotDownTheTubePerPress)
{
    Play(2);
    Press(KeySpace);
    Play(1);
    std::vector<PlayerShot*> shots = EntitiesOf<PlayerShot>();
    ASSERT_EQ(1u, shots.size());
    // At rest the shot flies straight down the tube at 8 units a second.
    const KVector3 v = shots.front()->Spatial->Current.Velocity;
    EXPECT_NEAR(8.0f, v.x, 1e-4f);
    EXPECT_NEAR(0.0f, v.y, 1e-4f);
    EXPECT_NEAR(0.0f, v.z, 1e-4f);
    Play(5); // held: no more shots
    EXPECT_EQ(1u, EntitiesOf<PlayerShot>().size());
    ReleaseAll();
    Play(1);
    Press(KeySpace);
    Play(1);
    EXPECT_EQ(2u, EntitiesOf<PlayerShot>().size());
    // Past x = 5 a shot is gone.
    ReleaseAll();
    Play(60);
    EXPECT_TRUE(EntitiesOf<PlayerShot>().empty());
}

TEST_F(PlayerPlay, TheCameraRidesBehindTheShipAndTheCrosshairsLeadIt)
{
    Play(3);
    const KVector3 s = ThePlayer().Spatial->Interpolated.Position;
    KCamera* camera = Game->GetCamera();
    ASSERT_NE(nullptr, camera);
    EXPECT_NEAR(s.x - 0.03f, camera->Eye.x, 1e-6f);
    EXPECT_NEAR(s.y, camera->Eye.y, 1e-3f);
    // Near the outer wall the eye moves toward the axis, near the inner one away.
    const float k = 0.015f * (0.5f - (RingRadius(s) - 0.5f) / 0.3f);
    EXPECT_NEAR(s.z + k, camera->Eye.z, 1e-5f);
    ASSERT_NE(nullptr, Game->GetNearCrosshair());
    EXPECT_NEAR(s.x + 0.035f, Game->GetNearCrosshair()->Position.x, 1e-5f);
    EXPECT_EQ(0.005f, Game->GetNearCrosshair()->Scale);
    EXPECT_NEAR(s.x + 0.3f, Game->GetFarCrosshair()->Position.x, 1e-5f);
    EXPECT_EQ(0.03f, Game->GetFarCrosshair()->Scale);
}

} // namespace

namespace {

// What a person tapping Fire from the start of a game sees: the fish come in,
// circle past the ship's line of fire and are hit. The fish's motion and the
// shots depend only on the game clock and the keys, so this is the same
// every run.
TEST_F(PlayerPlay, TappingFireFromTheStartScoresOnceTheFishArrive)
{
    int firstHit = -1;
    for (int step = 0; step < 60 * 40 && firstHit < 0; ++step) {
        Press(KeySpace, step % 12 < 6);
        Play(1);
        if (ThePlayer().Score > 0.0f)
            firstHit = step;
    }
    ASSERT_GE(firstHit, 0) << "no hit in 40 seconds of tapping";
    // Shots go at x = 5, which the fish, coming at 1 a second from x = 10,
    // reach after five seconds; the ship's line of fire is met soon after.
    EXPECT_GE(firstHit, 60 * 4);
    EXPECT_LT(firstHit, 60 * 15);
    RecordProperty("first_hit_step", firstHit);
}

} // namespace
