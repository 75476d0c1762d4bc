// The game's play: starting and resetting a game, the timeline and zoom of
// every game step, and the stars, debris, scroll and texts of every frame.
//
// Times are the application's clocks: TickTime (the game clock, still while
// paused) for the timeline and the zoom, ScaledDt and TickStep for motion in
// the frame, InterpolatedTime for the stars' wobble. An event at time T
// happens in the step whose clock crosses it (previous < T <= now), so a
// paused step, whose clock does not move, never fires one.
#include "audio/KAudio.h"
#include "audio/KSound.h"
#include "base/KFrameStrings.h"
#include "core/KProfiler.h"
#include "entity/KCamera.h"
#include "entity/KCollisionRegistry.h"
#include "entity/KSpatialComponent.h"
#include "game/Betafish.h"
#include "game/GameApplication.h"
#include "game/GameApplicationContent.h"
#include "game/GameFontMaterial.h"
#include "game/GameMath.h"
#include "game/PictureQuad.h"
#include "game/Player.h"
#include "math/KScalar.h"
#include "render/resources/KScreenQuad.h"
#include "render/text/KFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The timeline, on the game clock.
constexpr float kToastyIn = 34.8f;
constexpr float kCheer = 35.0f;
constexpr float kFlashOn = GameApplication::FlashStartTime;
constexpr float kMetaIn = 39.0f;
constexpr float kClosing = GameApplication::FlashEndTime; // the flash ends as the closing messages begin
constexpr float kClosingEnd = 58.5f;

constexpr float kZoomSeconds = 5.0f;
constexpr float kFlightSpeed = 2.679f; // tube units a second at full speed
constexpr float kSkinDistance = 0.00015f;

bool Crosses(float previous, float now, float at) { return previous < at && at <= now; }

// Into [low, low + span): one division, so stars far outside the box (all of
// them at the start) cost the same as those just past its edge.
float Wrap(float value, float low, float span)
{
    float r = std::fmod(value - low, span);
    if (r < 0.0f)
        r += span;
    return low + r;
}

void ShowPicture(PictureQuad* picture, bool on)
{
    if (picture)
        picture->Enabled = on;
}

} // namespace

void GameApplication::StartNewGame()
{
    ++GamesStarted;
    ResetGameState();
    KCollisionRegistry::Instance().SkinDistance = kSkinDistance;
    CreateFish();
    PlayEffect("BGMusic");
}

void GameApplication::ReturnToTitle()
{
    KApplication::ReturnToTitle();
    ResetGameState();
    if (KSound* music = KAudio::Exists() ? KAudio::Instance().FindSound(KName("BGMusic")) : nullptr)
        music->Stop();
    ResetCamera();
}

void GameApplication::ResetGameState()
{
    ScrollPhase = 0.0f;
    GameStartTime = TickTime;
    ShowPicture(GetToastyObject(), false);
    ShowPicture(GetMetaObject(), false);
    ToastyOffset = 0.0f;
    ToastyLeaving = false;
    FlashOn = false;
    if (Player* player = GetPlayer())
        player->Score = player->ShownScore = 0.0f;
}

// Looking down at the mouth of the tube from behind and above; the player's
// next frame takes the eye and direction over, the planes stay.
void GameApplication::ResetCamera()
{
    KCamera* camera = GetCamera();
    if (!camera)
        return;
    camera->Eye = {-1.0f, 0.0f, 1.0f};
    camera->Forward = KNormalized(KVector3{1.0f, 0.0f, -1.0f});
    camera->Near = 0.01f;
    camera->Far = 104.99999f;
    camera->Dirty = true;
}

// Three rings of twenty at the far end, the middle ring half a place round.
void GameApplication::CreateFish()
{
    for (int i = 0; i < FishRings; ++i) {
        const float d = 0.15f + 0.35f * float(i);
        const float radius = 0.5f + 0.3f * d;
        const float offset = i == 1 ? 0.5f : 0.0f;
        for (int j = 0; j < FishPerRing; ++j) {
            const float g = (float(j) + offset) * 6.2831853f / float(FishPerRing);
            auto* fish = new Betafish();
            fish->RingParameter = d;
            fish->Spatial->Current.Position = {10.0f, -radius * std::sin(g), -radius * std::cos(g)};
            fish->Spatial->Current.Velocity = {-1.0f, 0.0f, 0.0f};
            AddEntity(fish);
        }
    }
}

void GameApplication::PlayEffect(const char* name)
{
    if (KAudio::Exists())
        KAudio::Instance().PlaySound(KName(name));
}

void GameApplication::PlayEffect(const char* name, float volume)
{
    KSound* sound = KAudio::Exists() ? KAudio::Instance().FindSound(KName(name)) : nullptr;
    if (!sound)
        return;
    sound->SetVolume(volume);
    sound->Play();
}

void GameApplication::BurstDebris(const KVector3& position)
{
    KParticleSystem* debris = GetDebrisParticles();
    if (!debris)
        return;
    MakeRoomForDebris(debris->Particles, DebrisPerBurst);
    for (int i = 0; i < DebrisPerBurst; ++i) {
        const KVector3 r = KRandomUnitVector();
        const KVector3 r2 = KRandomUnitVector();
        const float m = 2.0f * RandUnit() + 1.0f;
        KParticle particle;
        particle.Position = position + KVector3{0.0035f * r.x, 0.01f * r.y, 0.01f * r.z};
        particle.Velocity = KNormalized(KVector3{0.35f * r2.x, r2.y, r2.z}) * (0.1f * m) + KVector3{1.0f, 0.0f, 0.0f};
        particle.Colour = 0xFFFFFFFFu;
        debris->Particles.Add(particle);
    }
}

// Bursts are appended, so the oldest particles lead the list; dropping them
// keeps the rest in order.
void GameApplication::MakeRoomForDebris(KArray<KParticle>& particles, int needed)
{
    const int drop = std::min(particles.Count(), particles.Count() + needed - DebrisRoom);
    if (drop <= 0)
        return;
    const int kept = particles.Count() - drop;
    for (int i = 0; i < kept; ++i)
        particles[i] = particles[i + drop];
    while (particles.Count() > kept)
        particles.RemoveAt(particles.Count() - 1);
}

void GameApplication::Tick()
{
    KApplication::Tick();
    const float now = TickTime;
    if (IsFirstGame())
        RunTimeline(PreviousTickTime, now);
    PreviousTickTime = now;
    Zoom();
}

void GameApplication::RunTimeline(float previous, float now)
{
    if (Crosses(previous, now, kToastyIn)) {
        ShowPicture(GetToastyObject(), true);
        ToastyOffset = -2.0f;
    }
    if (Crosses(previous, now, kCheer))
        PlayEffect("YesOMG");
    if (Crosses(previous, now, kFlashOn))
        FlashOn = true;
    if (Crosses(previous, now, kMetaIn))
        ShowPicture(GetMetaObject(), true);
    if (Crosses(previous, now, kClosing)) {
        ShowPicture(GetToastyObject(), false);
        ShowPicture(GetMetaObject(), false);
        ToastyOffset = 0.0f;
        FlashOn = false;
    }
}

float GameApplication::ZoomProgress() const
{
    return Smootherstep(KClamp((TickTime - GameStartTime) / kZoomSeconds, 0.0f, 1.0f));
}

// Each game opens on a fifth of the field of view and widens over 5 seconds.
void GameApplication::Zoom()
{
    KCamera* camera = GetCamera();
    if (!camera)
        return;
    const float fov = GetDefaultFov() * (0.2f + 0.8f * ZoomProgress());
    camera->FieldOfView = camera->Orthographic ? fov : fov * kDegreesToRadians;
    camera->Dirty = true;
}

void GameApplication::UpdateFrame()
{
    static const KNameId kParticlesMove = KName("ParticlesMove"), kTextQueue = KName("TextQueue");
    KApplication::UpdateFrame();
    {
        KProfileScope particles(kParticlesMove);
        MoveStars();
        MoveDebris();
    }
    ScrollTube();
    if (IsFirstGame())
        SlideToasty();
    KProfileScope text(kTextQueue);
    DrawScore();
    if (IsFirstGame())
        DrawClosingMessage();
}

void GameApplication::Render()
{
    HideWhatTheFaderHides();
    KApplication::Render();
}

// The fader is the last thing drawn into the colour buffer. Once the fade-in
// is over it lays nothing over the picture: a whole blended screen of work for
// no change, so it is not drawn. While it is fully dark (on the title, and at
// a game's first moment) it paints the buffer opaque black, so nothing drawn
// into the colour or bloom buffer before it can show, and none of it is drawn.
// Decided as the frame is drawn, from the clock the fader itself reads.
void GameApplication::HideWhatTheFaderHides()
{
    const float darkness = FaderMaterial::Intensity(TickTime, GameStartTime);
    if (KScreenQuad* fader = GetFaderQuad())
        fader->Enabled = darkness > 0.0f;
    ShowGroupsUnderTheFader(darkness < 1.0f);
}

// The stars stream past at the game's speed inside a box round the eye, 1
// behind to 10 ahead and 3 to each side, each wobbling on its own phase.
void GameApplication::MoveStars()
{
    KParticleSystem* stars = GetStarParticles();
    KCamera* camera = GetCamera();
    if (!stars || !camera)
        return;
    const float drift = ZoomProgress() * kFlightSpeed * ScaledDt;
    const KVector3 eye = camera->Eye;
    const float t = InterpolatedTime;
    std::vector<KVector3>& positions = Scene->StarPositions;
    const int count = std::min(stars->Particles.Count(), int(positions.size()));
    for (int i = 0; i < count; ++i) {
        KVector3& q = positions[size_t(i)];
        q.x = Wrap(q.x - drift, eye.x - 1.0f, 11.0f);
        q.y = Wrap(q.y, eye.y - 3.0f, 6.0f);
        q.z = Wrap(q.z, eye.z - 3.0f, 6.0f);
        const float a = 0.25f * t + float(i);
        stars->Particles[i].Position =
            q + KVector3{0.02f * Sines.Cos(a), 0.02f * Sines.Sin(a), 0.01f * Sines.Cos(t + 8.0f * q.z + 1000.0f)};
    }
}

// Debris falls back toward the mouth (x decreasing at 2 a second squared) and
// goes once it is behind x = 0, the rest keeping their order.
void GameApplication::MoveDebris()
{
    KParticleSystem* debris = GetDebrisParticles();
    if (!debris)
        return;
    KArray<KParticle>& particles = debris->Particles;
    const float dt = TickStep;
    for (int i = 0; i < particles.Count();) {
        KParticle& p = particles[i];
        p.Velocity.x -= 2.0f * dt;
        p.Position += p.Velocity * dt;
        if (p.Position.x < 0.0f)
            particles.RemoveAt(i);
        else
            ++i;
    }
}

void GameApplication::ScrollTube()
{
    if (IsPaused())
        return;
    const float phase = ScrollPhase + ZoomProgress() * ScaledDt * kFlightSpeed * 4.0f;
    ScrollPhase = phase - std::floor(phase);
}

void GameApplication::SlideToasty()
{
    if (TickTime >= kToastyIn && TickTime < kClosing)
        ToastyOffset += (0.0f - ToastyOffset) * KClamp(5.0f * TickStep, 0.0f, 1.0f);
}

void GameApplication::DrawScore()
{
    KFont* font = GetGameFont();
    Player* player = GetPlayer();
    if (!font || !player)
        return;
    const char* text = FormatTemp("Score: %d", ShownScoreText(player->ShownScore));
    font->QueueShadowedText(text, int32_t(std::strlen(text)), 20.0f, 20.0f, 1.0f, 1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu,
                            0.0f, 0.0f, 1.0f, 1.0f);
}

const char* GameApplication::ClosingMessage(float time)
{
    if (time < kClosing || time >= kClosingEnd)
        return nullptr;
    if (time < 48.5f)
        return "Okay, that's pretty much the whole thing.";
    if (time < 53.5f)
        return "You can stop playing now.";
    return "Seriously, there's nothing else.";
}

// In double: past two million a float cannot hold the sum, and a settled
// score of 6590000 would round up to 6590001.
int GameApplication::ShownScoreText(float shownScore) { return int(double(shownScore) + 0.999); }

void GameApplication::DrawClosingMessage()
{
    KFont* font = GetGameFont();
    const char* message = ClosingMessage(TickTime);
    if (!font || !message)
        return;
    const KTextSize size = font->MeasureText(message, 1.5f, 1.5f);
    // Centred in the game's text space: 918.26, 384 at the game's aspect.
    const float x = GameFontMaterial::Width() / 2.0f - size.Width / 2.0f;
    const float y = GameFontMaterial::Height / 2.0f - size.Height / 2.0f;
    font->QueueShadowedText(message, int32_t(std::strlen(message)), x, y, 1.5f, 1.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.0f,
                            0.0f, 2.0f, 2.0f);
}
