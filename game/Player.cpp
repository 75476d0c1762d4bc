/*
 * Flies the player's ship round the tube, fires its shots and makes the camera and crosshairs
 * follow it. On a game step, Update turns input into acceleration, and PostUpdate integrates it,
 * holds the ship in its ring and turns the ball. On a frame, PostUpdate first interpolates the
 * motion and then places the camera and crosshairs from the result, so that order matters. The
 * drawn instances read the roll and tilt through FillParameter.
 */
#include "game/Player.h"

#include "core/KApplication.h"
#include "entity/KCamera.h"
#include "entity/KCameraComponent.h"
#include "entity/KCollisionComponent.h"
#include "entity/KCollisionPoint.h"
#include "entity/KPlayerControllerComponent.h"
#include "entity/KRenderableComponent.h"
#include "entity/KSpatialComponent.h"
#include "game/BallMotion.h"
#include "game/GameApplication.h"
#include "game/PictureQuad.h"
#include "game/PlayerShot.h"
#include "math/KScalar.h"
#include "platform/KPlatformRandom.h"

#include <cmath>

namespace {

constexpr float kScale = 0.005f;
constexpr float kCollisionRadius = 0.0625f;
constexpr float kThrust = 1.25f;
constexpr float kDrag = 3.0f;
constexpr float kShotSpeed = 8.0f;
constexpr float kScoreRate = 5.0f;
constexpr float kShakePerSpeed = 1.2566371151303812f; // 0.4 pi

bool Never(KCollisionInterface*) { return false; }
bool NeverHit(KCollisionInterface*, const KCollisionContact&) { return false; }
bool Always(KCollisionInterface*) { return true; }

const KFixedName& WorldObjects()
{
    static const KFixedName name("World Objects");
    return name;
}

void SetUpShake(KFractalNoise& noise)
{
    KFractalNoiseParams params;
    params.Mode = KFractalNoiseParams::ModeSum;
    params.Variant = KFractalNoiseParams::VariantSigned;
    params.Gain = 2.0f;
    params.Offset = 0.75f;
    params.Exponent = 2.0f;
    params.Persistence = 0.5f;
    params.Lacunarity = 2.0f;
    params.Octaves = 8;
    params.StartOctave = 0;
    // Each call draws its own seed, so yaw and pitch do not shake in step.
    noise.Set(params, uint32_t(KPlatform::Rand()));
}

float TickAlpha()
{
    KApplication* app = KApplication::Peek();
    return app ? app->TickAlpha : 1.0f;
}

} // namespace

Player::Player() : KTickTarget(KTickGameStep | KTickFrame)
{
    SetPriority(-1);
    Renderable = AddComponent<KRenderableComponent>();
    Spatial = AddComponent<KSpatialComponent>();
    Camera = AddComponent<KCameraComponent>();
    Collision = AddComponent<KCollisionComponent>();
    Controller = AddComponent<KPlayerControllerComponent>();
    // The shared meshes must exist by now, which is why BuildContent makes the player after
    // CreateSharedMeshes; a mesh that is missing simply gets no instance.
    GameApplication* game = GameApplication::Peek();
    Camera->Camera = game ? game->GetCamera() : nullptr;
    if (game) {
        if (KDrawItem* torus = game->GetTorusMesh())
            Renderable->AddInstance(torus, this, WorldObjects());
        if (KDrawItem* sphere = game->GetSphereMesh())
            Renderable->AddInstance(sphere, this, WorldObjects());
    }
    Spatial->Current.Position = {Depth, 0.0f, 0.65f};
    Spatial->Current.Scale = {kScale, kScale, kScale};
    auto* point = new KCollisionPoint();
    point->Radius = kCollisionRadius;
    point->ResponseMode = 2;
    point->OnHit = &NeverHit;
    point->OnBlocks = &Never;
    point->OnThird = &Always;
    // The point refers to the ship's transform instead of holding its own, so it must not outlive
    // the spatial component.
    point->Transform = &Spatial->Transform;
    Collision->Object = point;
    SetUpShake(YawNoise);
    SetUpShake(PitchNoise);
}

Player::~Player()
{
    // The instances were given this object, so they go while it still exists.
    Renderable->DestroyInstances(WorldObjects());
    delete Collision->Object;
    // Cleared so that the component is not left pointing at the deleted point.
    Collision->Object = nullptr;
}

void Player::Update(float dt, int kind)
{
    if (kind != KTickGameStep)
        return;
    // Sets the acceleration only; the ship moves when PostUpdate integrates the same step.
    Steer();
    static const KFixedName gameplay("Gameplay"), fire("Fire");
    if (Controller->IsPressed(gameplay, fire))
        Fire();
    ShownScore = ApproachScore(ShownScore, Score, dt);
}

// Closes a share of the gap each step: from 0 towards 120 at dt = 1/60 the share is 1/12, giving
// 10, then about 19.2. The clamp stops a step over 0.2 seconds from overshooting. Once the gap is
// too small to change the float, the result snaps to the score instead of sticking just short; a
// zero dt leaves it as it is.
float Player::ApproachScore(float shown, float score, float dt)
{
    const float share = KClamp(kScoreRate * dt, 0.0f, 1.0f);
    const float next = shown + (score - shown) * share;
    return next == shown && share > 0.0f ? score : next;
}

// A drag of 3 a second against a thrust of 1.25 along the normalised input:
// the ship coasts to a stop and diagonals are no faster than straight moves.
void Player::Steer()
{
    static const KFixedName gameplay("Gameplay"), left("MoveLeft"), right("MoveRight"), up("MoveUp"),
        down("MoveDown");
    const float l = Controller->GetValue(gameplay, left), r = Controller->GetValue(gameplay, right);
    const float u = Controller->GetValue(gameplay, up), d = Controller->GetValue(gameplay, down);
    // The ship faces along x with z up, so left is positive y.
    const KVector3 direction = KNormalized(KVector3{0.0f, l - r, u - d});
    // Thrust and drag cancel at 1.25 / 3, about 0.417, which is the speed a held direction settles
    // towards.
    Spatial->Current.Acceleration = direction * kThrust - Spatial->Current.Velocity * kDrag;
}

void Player::Fire()
{
    GameApplication* game = GameApplication::Peek();
    if (!game)
        return;
    game->PlayEffect("Lazar");
    const KVector3& v = Spatial->Interpolated.Velocity;
    auto* shot = new PlayerShot();
    shot->Spatial->Current.Position = Spatial->Current.Position;
    // The same offset as the near crosshair's, so a shot flies the way the crosshairs point. A
    // sideways velocity of 0.4 in y gives (0.035, 0.014, 0), which becomes about (7.43, 2.97, 0)
    // at speed 8.
    shot->Spatial->Current.Velocity =
        KNormalized(KVector3{0.035f + 0.035f * v.x, 0.035f * v.y, 0.035f * v.z}) * kShotSpeed;
    game->AddEntity(shot);
}

void Player::PostUpdate(float dt, int kind)
{
    if (kind == KTickGameStep) {
        Spatial->Integrate(dt);
        // Follows the integration at once, so the position left by the step is already inside the
        // ring.
        KeepInRing();
        const KVector3& v = Spatial->Current.Velocity;
        RollBall(SphereRoll, v, dt);
        TorusTilt = BallTurn(v, 0.5f * KLength(v));
        return;
    }
    if (kind != KTickFrame)
        return;
    Spatial->Interpolate(TickAlpha());
    PlaceCamera(dt);
    PlaceCrosshairs();
}

// Clamps the distance from the axis but keeps the angle round it: y and z of (0.6, 0.8) have
// length 1, and a clamp to R gives (0.6R, 0.8R). Depth is put back each time, so velocity along x
// never moves the ship. The velocity itself is not changed.
void Player::KeepInRing()
{
    KVector3& p = Spatial->Current.Position;
    const KVector3 across{0.0f, p.y, p.z};
    const float radius = KClamp(KLength(across), MinRingRadius, MaxRingRadius);
    const KVector3 placed = KNormalized(across) * radius;
    p = {Depth, placed.y, placed.z};
}

// Right behind the ship, a little toward the axis near the outer wall,
// looking where the ship is heading, shaken by its speed.
void Player::PlaceCamera(float dt)
{
    KCamera* camera = Camera->Camera;
    if (!camera)
        return;
    const KMotionState& s = Spatial->Interpolated;
    camera->ReferenceUp = {0.0f, 0.0f, 1.0f};
    camera->UseReferenceUp = true;
    camera->Up = {0.0f, 0.0f, 1.0f};
    const float rho = KLength(KVector3{0.0f, s.Position.y, s.Position.z});
    // The offset is 0.0075 outward at radius 0.5, zero at 0.65 where the ship starts, and 0.0075
    // toward the axis at 0.8.
    const float k = 0.015f * (0.5f - (rho - 0.5f) / 0.3f);
    const KVector3 n = KNormalized(KVector3{0.0f, s.Position.y, s.Position.z});
    camera->Eye = {s.Position.x - 0.03f, s.Position.y + k * n.y, s.Position.z + k * n.z};
    const KVector3& v = s.Velocity;
    // Half the velocity, so the view leans less than the shots: at 0.4 sideways it turns about 11
    // degrees and a shot about 22.
    camera->Forward = KNormalized(KVector3{1.0f + 0.5f * v.x, 0.5f * v.y, 0.5f * v.z});
    camera->Dirty = true;

    // Eases towards a level proportional to speed, about 0.52 at the settled 0.417, so the shake
    // swells and fades instead of jumping. The clamp keeps a frame longer than a quarter second
    // from overshooting.
    ShakeLevel += (kShakePerSpeed * KLength(v) - ShakeLevel) * KClamp(4.0f * dt, 0.0f, 1.0f);
    KApplication* app = KApplication::Peek();
    const float tau = 0.2f * (app ? app->InterpolatedTime : 0.0f);
    // Turned after Forward is set; since Forward is rebuilt each frame, the shake does not add up.
    camera->Yaw(ShakeLevel * YawNoise.Sample(tau));
    camera->Pitch(ShakeLevel * PitchNoise.Sample(tau));
}

void Player::PlaceCrosshairs()
{
    GameApplication* game = GameApplication::Peek();
    if (!game)
        return;
    // Both crosshairs lie on one line from the ship, 0.035 and 0.3 ahead. With the camera 0.03
    // behind, they are about 0.065 and 0.33 away at rest, so the larger scale of the far one keeps
    // the two near the same size on screen.
    const KMotionState& s = Spatial->Interpolated;
    if (PictureQuad* near = game->GetNearCrosshair()) {
        near->Position = s.Position + KVector3{0.035f, 0.0f, 0.0f} + s.Velocity * 0.035f;
        near->Scale = 0.005f;
    }
    if (PictureQuad* far = game->GetFarCrosshair()) {
        far->Position = s.Position + KVector3{0.3f, 0.0f, 0.0f} + s.Velocity * 0.3f;
        far->Scale = 0.03f;
    }
}

bool Player::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    const BallLook look{&TorusTilt, &SphereRoll, {0.6f, 0.2f, 0.4f, 1.0f}};
    // The base class is asked only when the ball's own parameters do not include this one.
    return FillBallParameter(param, *Spatial, Camera->Camera, *Renderable, caller, look) ||
           KParamSource::FillParameter(param, passName, caller);
}
