// The game's own step and frame work around its entities: the score text and
// its rounding, the timeline on the game clock and that it belongs to the
// first game of a run, the zoom at the start of a game, the stars kept round
// the eye, the debris falling away, and the return to the title.
#include "audio/KAudio.h"
#include "audio/KStreamSound.h"
#include "entity/KCamera.h"
#include "game/GameFontMaterial.h"
#include "game/PictureQuad.h"
#include "render/resources/KScreenQuad.h"
#include "render/scene/KParticleSystem.h"
#include "tests/game/GameplayTestSupport.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using GamePlay = GameplaySession;

const char* const kFirstMessage = "Okay, that's pretty much the whole thing.";
const char* const kSecondMessage = "You can stop playing now.";
const char* const kLastMessage = "Seriously, there's nothing else.";

TEST(GameScoreText, AddsJustUnderOneBeforeTruncating)
{
    const struct {
        float Shown;
        int Drawn;
    } cases[] = {{0.0f, 0},       {0.0005f, 0},     {0.002f, 1},        {9998.0f, 9998},
                 {9998.5f, 9999}, {9999.2f, 10000}, {10000.0f, 10000}};
    for (const auto& c : cases)
        EXPECT_EQ(c.Drawn, GameApplication::ShownScoreText(c.Shown)) << c.Shown;
}

// Scores across the float's precision steps, from a sixteenth of a point (a
// million) to eight points (a hundred million): the text of a settled score
// is the score itself, never one more, and the shown score settles on it at
// 20, 60 and 144 steps a second.
TEST(GameScoreText, ASettledScoreShowsItsOwnMultipleOfTenThousand)
{
    const float scores[] = {10000.0f,   1990000.0f,  2090000.0f,  4190000.0f,  6590000.0f,
                            8390000.0f, 16770000.0f, 16780000.0f, 33560000.0f, 100000000.0f};
    const float rates[] = {20.0f, 60.0f, 144.0f};
    for (float score : scores) {
        EXPECT_EQ(int(score), GameApplication::ShownScoreText(score)) << int(score);
        for (float rate : rates) {
            float shown = score - 10000.0f;
            for (int i = 0; i < int(5.0f * rate); ++i)
                shown = Player::ApproachScore(shown, score, 1.0f / rate);
            EXPECT_EQ(score, shown) << int(score) << " at " << rate << " steps a second";
            EXPECT_EQ(int(score), GameApplication::ShownScoreText(shown)) << int(score) << " at " << rate;
        }
    }
}

TEST(GameTextSpace, Is768HighAndAsWideAsTheVirtualScreensAspect)
{
    KApplication app;
    KApplication::Register(&app);
    const struct {
        int32_t Width, Height;
        float TextWidth;
    } cases[] = {{1100, 460, 1836.5217f}, {800, 335, 1834.0299f}, {1024, 768, 1024.0f}};
    for (const auto& c : cases) {
        app.VirtualWidth = c.Width;
        app.VirtualHeight = c.Height;
        EXPECT_NEAR(c.TextWidth, GameFontMaterial::Width(), 0.01f) << c.Width << " x " << c.Height;
    }
    KApplication::Register(nullptr);
}

TEST(GameClosingMessages, FollowEachOtherFrom43_5To58_5)
{
    const struct {
        float Time;
        const char* Message;
    } cases[] = {{43.4f, nullptr},       {43.5f, kFirstMessage}, {48.4f, kFirstMessage}, {48.5f, kSecondMessage},
                 {53.5f, kLastMessage}, {58.4f, kLastMessage},   {58.5f, nullptr},       {1000.0f, nullptr}};
    for (const auto& c : cases) {
        const char* message = GameApplication::ClosingMessage(c.Time);
        if (!c.Message)
            EXPECT_EQ(nullptr, message) << c.Time;
        else
            EXPECT_STREQ(c.Message, message) << c.Time;
    }
}

TEST_F(GamePlay, TheShownScoreRunsAfterTheScoreAndTheTextShowsIt)
{
    ThePlayer().Score = 10000.0f;
    Play(60);
    // An approach of 5 a second, a twelfth of the gap a step.
    EXPECT_NEAR(10000.0f * (1.0f - std::pow(1.0f - 5.0f * kStep, 60.0f)), ThePlayer().ShownScore, 1.0f);
    Play(90);
    ClearTexts();
    Frame();
    EXPECT_TRUE(Queued("Score: 10000")) << (QueuedTexts().empty() ? "" : QueuedTexts().front());
    const KTextItem& item = Game->GetGameFont()->GetQueuedItem(1);
    EXPECT_EQ(20.0f, item.X);
    EXPECT_EQ(20.0f, item.Y);
}

TEST_F(GamePlay, AScoreOfMillionsIsShownWithoutAStrayPoint)
{
    ThePlayer().ShownScore = 6580000.0f;
    ThePlayer().Score = 6590000.0f;
    Play(5 * 60);
    ClearTexts();
    Frame();
    EXPECT_TRUE(Queued("Score: 6590000")) << (QueuedTexts().empty() ? "" : QueuedTexts().front());
}

struct TimelineCase {
    float Time;
    bool Toasty, Meta, Flash;
};

TEST_F(GamePlay, TheTimelineRunsOnTheGameClock)
{
    const TimelineCase cases[] = {
        {34.7f, false, false, false}, {34.85f, true, false, false}, {36.65f, true, false, true},
        {39.05f, true, true, true},   {43.55f, false, false, false},
    };
    JumpClockTo(34.5f);
    for (const TimelineCase& c : cases) {
        while (Game->TickTime < c.Time)
            Play(1);
        EXPECT_EQ(c.Toasty, Game->GetToastyObject()->Enabled) << c.Time;
        EXPECT_EQ(c.Meta, Game->GetMetaObject()->Enabled) << c.Time;
        EXPECT_EQ(c.Flash, Game->IsFlashOn()) << c.Time;
    }
}

TEST_F(GamePlay, TheToastySlidesInFromTwoScreensAway)
{
    JumpClockTo(34.79f);
    Play(2);
    ASSERT_TRUE(Game->GetToastyObject()->Enabled);
    EXPECT_LT(Game->GetToastyObject() ? Game->GetToastyOffset() : 0.0f, -1.5f);
    Play(120);
    EXPECT_NEAR(0.0f, Game->GetToastyOffset(), 0.01f);
}

TEST_F(GamePlay, TheClosingMessagesComeInTheFirstGameOnly)
{
    JumpClockTo(43.45f);
    Play(10);
    ClearTexts();
    Frame();
    EXPECT_TRUE(Queued(kFirstMessage));
    // Centred in the game's text space (1836.52 x 768 at 55:23), one and a half size.
    KFont* font = Game->GetGameFont();
    const KTextItem& message = font->GetQueuedItem(font->GetQueuedCount() - 1);
    const KTextSize size = font->MeasureText(kFirstMessage, 1.5f, 1.5f);
    EXPECT_NEAR(GameFontMaterial::Width() / 2.0f, message.X + size.Width / 2.0f, 0.01f);
    EXPECT_NEAR(384.0f, message.Y + size.Height / 2.0f, 0.01f);
    EXPECT_EQ(1.5f, message.ScaleX);

    // Back to the title and a second game before the messages are over.
    Game->ReturnToTitle();
    Game->StartNewGame();
    EXPECT_EQ(2, Game->GetGamesStarted());
    Play(10);
    ClearTexts();
    Frame();
    EXPECT_FALSE(Queued(kFirstMessage));
    // Nor does the timeline come back in it.
    Game->ReturnToTitle();
    Game->StartNewGame();
    JumpClockTo(30.0f);
    JumpClockTo(40.0f);
    Play(1);
    EXPECT_FALSE(Game->GetToastyObject()->Enabled);
    EXPECT_FALSE(Game->GetMetaObject()->Enabled);
    EXPECT_FALSE(Game->IsFlashOn());
}

TEST_F(GamePlay, EachGameOpensZoomedInAndWidensOverFiveSeconds)
{
    KCamera* camera = Game->GetCamera();
    Step();
    EXPECT_NEAR(40.0f * 0.2f * kDegreesToRadians, camera->FieldOfView, 1e-4f);
    Play(149);
    EXPECT_NEAR(40.0f * 0.6f * kDegreesToRadians, camera->FieldOfView, 1e-3f); // smootherstep(0.5) = 0.5
    Play(160);
    EXPECT_NEAR(40.0f * kDegreesToRadians, camera->FieldOfView, 1e-6f);
}

// Decided as each frame is drawn: the fader is drawn only while it darkens
// the picture.
TEST_F(GamePlay, TheFaderIsDrawnOnlyWhileItDarkensThePicture)
{
    KScreenQuad* fader = Game->GetFaderQuad();
    ASSERT_NE(nullptr, fader);
    const auto drawnAt = [&](float sinceStart) {
        JumpClockTo(Game->GetGameStartTime() + sinceStart);
        Play(1);
        Game->Render();
        return fader->Enabled;
    };
    EXPECT_TRUE(drawnAt(0.0f));
    EXPECT_TRUE(drawnAt(4.9f));
    EXPECT_FALSE(drawnAt(5.0f));
    // A new game fades in again.
    Game->StartNewGame();
    Play(1);
    Game->Render();
    EXPECT_TRUE(fader->Enabled);
}

TEST_F(GamePlay, StarsStayInTheBoxRoundTheEye)
{
    KParticleSystem* stars = Game->GetStarParticles();
    ASSERT_NE(nullptr, stars);
    EXPECT_EQ(8192, stars->Particles.Count());
    Play(400);
    const KVector3 eye = Game->GetCamera()->Eye;
    const float wobble = 0.021f;
    for (int i = 0; i < stars->Particles.Count(); ++i) {
        const KVector3& p = stars->Particles[i].Position;
        ASSERT_GE(p.x, eye.x - 1.0f - wobble) << i;
        ASSERT_LE(p.x, eye.x + 10.0f + wobble) << i;
        ASSERT_LE(std::fabs(p.y - eye.y), 3.0f + wobble) << i;
        ASSERT_LE(std::fabs(p.z - eye.z), 3.0f + wobble) << i;
    }
}

TEST_F(GamePlay, DebrisBehindTheMouthGoesAndTheRestMovesOnceInOrder)
{
    KArray<KParticle>& debris = Game->GetDebrisParticles()->Particles;
    const float xs[] = {-1.0f, 0.5f, -1.0f, -1.0f, 0.7f, -1.0f};
    for (float x : xs) {
        KParticle particle;
        particle.Position = {x, 0.0f, 0.0f};
        particle.Velocity = {1.0f, 0.0f, 0.0f};
        debris.Add(particle);
    }
    Game->TickStep = 0.1f;
    Game->MoveDebris();
    ASSERT_EQ(2, debris.Count());
    // v.x = 1 - 2 * 0.1, then one move of 0.1 s.
    EXPECT_NEAR(0.5f + 0.08f, debris[0].Position.x, 1e-6f);
    EXPECT_NEAR(0.7f + 0.08f, debris[1].Position.x, 1e-6f);
}

TEST_F(GamePlay, AHitsBurstIsAHundredWhiteParticlesRoundTheFish)
{
    KArray<KParticle>& debris = Game->GetDebrisParticles()->Particles;
    const KVector3 at{0.5f, 0.0f, 0.65f};
    Game->BurstDebris(at);
    ASSERT_EQ(GameApplication::DebrisPerBurst, debris.Count());
    for (const KParticle& p : debris) {
        EXPECT_LE(std::fabs(p.Position.x - at.x), 0.0035f + 1e-6f);
        EXPECT_LE(KLength(p.Position - at), 0.01f + 1e-6f);
        // Thrown back up the tube at 1, give or take 0.1 to 0.3.
        EXPECT_NEAR(1.0f, p.Velocity.x, 0.3f + 1e-5f);
        EXPECT_EQ(0xFFFFFFFFu, p.Colour);
    }
}

TEST_F(GamePlay, TheDebrisKeepsToItsRoomAndTheOldestMakeWay)
{
    KParticleSystem* debris = Game->GetDebrisParticles();
    ASSERT_NE(nullptr, debris);
    const int bursts = GameApplication::DebrisRoom / GameApplication::DebrisPerBurst + 5;
    for (int i = 0; i < bursts; ++i)
        Game->BurstDebris({0.5f + 0.01f * float(i), 0.0f, 0.6f});
    ASSERT_EQ(GameApplication::DebrisRoom, debris->Particles.Count());
    // The last burst is whole, at the end; the first bursts have gone.
    const int last = debris->Particles.Count() - 1;
    EXPECT_NEAR(0.5f + 0.01f * float(bursts - 1), debris->Particles[last].Position.x, 0.004f);
    EXPECT_NEAR(0.5f + 0.01f * float(bursts - 1), debris->Particles[last - 99].Position.x, 0.004f);
    // 2500 made, 2048 kept: the first kept is in the fifth burst.
    EXPECT_NEAR(0.5f + 0.01f * 4.0f, debris->Particles[0].Position.x, 0.004f);
}

TEST_F(GamePlay, TheReturnToTitleClearsTheGameButKeepsThePlayer)
{
    ThePlayer().Score = 20000.0f;
    ThePlayer().ShownScore = 15000.0f;
    Play(5);
    ASSERT_EQ(60u, Fish().size());
    Game->ReturnToTitle();
    EXPECT_EQ(0, Game->GetEntities().Count());
    EXPECT_EQ(0.0f, ThePlayer().Score);
    EXPECT_EQ(0.0f, ThePlayer().ShownScore);
    EXPECT_EQ(0.0f, Game->GetScrollPhase());
    EXPECT_FALSE(Game->IsFlashOn());
    KCamera* camera = Game->GetCamera();
    EXPECT_EQ(-1.0f, camera->Eye.x);
    EXPECT_EQ(1.0f, camera->Eye.z);
    EXPECT_FLOAT_EQ(104.99999f, camera->Far);
    // The ship still flies on the title screen.
    Play(1);
    EXPECT_EQ(0.03f, ThePlayer().Spatial->Current.Position.x);
    Game->StartNewGame();
    EXPECT_EQ(60u, Fish().size());
    EXPECT_FLOAT_EQ(Game->TickTime, Game->GetGameStartTime());
}

// The music's commands go to the audio thread: wait, bounded, for the state.
bool MusicPlaysWithin(bool playing, std::chrono::milliseconds limit)
{
    auto* music = dynamic_cast<KStreamSound*>(KAudio::Instance().FindSound(KName("BGMusic")));
    if (!music)
        return false;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        KAudio::Instance().Update();
        if (music->IsStopped() != playing)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(GamePlay, TheMusicPlaysInAGameAndStopsAtTheTitle)
{
    EXPECT_TRUE(MusicPlaysWithin(true, std::chrono::seconds(5)));
    Game->ReturnToTitle();
    EXPECT_TRUE(MusicPlaysWithin(false, std::chrono::seconds(5)));
    Game->StartNewGame();
    EXPECT_TRUE(MusicPlaysWithin(true, std::chrono::seconds(5)));
}

TEST_F(GamePlay, TheTubeScrollsFasterAsTheZoomOpens)
{
    Play(1);
    const float early = Game->GetScrollPhase();
    Play(299);
    const float before = Game->GetScrollPhase();
    Play(1);
    const float step = std::fmod(Game->GetScrollPhase() - before + 1.0f, 1.0f);
    EXPECT_LT(early, 0.001f);
    EXPECT_NEAR(kStep * 2.679f * 4.0f, step, 1e-4f);
}

} // namespace
