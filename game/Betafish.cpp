/*
 * Runs one enemy through its approach, its circling and its return after a hit. Update chooses the
 * velocity; on a game step PostUpdate integrates it, puts the fish back on its ring and derives
 * roll and tilt, while on a frame it only interpolates the state for drawing. FillParameter hands
 * those rotations to the shaders, and the collision callback OnHit scores and restarts the
 * approach.
 */
#include "game/Betafish.h"

#include "core/KApplication.h"
#include "entity/KCameraComponent.h"
#include "entity/KCollisionComponent.h"
#include "entity/KCollisionPoint.h"
#include "entity/KRenderableComponent.h"
#include "entity/KSpatialComponent.h"
#include "game/BallMotion.h"
#include "game/CollisionOwner.h"
#include "game/GameApplication.h"
#include "game/GameMath.h"
#include "game/Player.h"
#include "game/PlayerShot.h"
#include "game/Popup.h"

#include <cmath>

namespace {

constexpr float kGoldenRatio = 1.6180340051651f;
constexpr float kRadius = 1.0f / 32.0f;
constexpr float kSentBackX = 10.0f;
constexpr float kHitScore = 10000.0f;

bool NeverBlocks(KCollisionInterface*) { return false; }
bool Always(KCollisionInterface*) { return true; }

const KFixedName& WorldObjects()
{
    static const KFixedName name("World Objects");
    return name;
}

} // namespace

Betafish::Betafish() : KTickTarget(KTickGameStep | KTickFrame)
{
    Renderable = AddComponent<KRenderableComponent>();
    Spatial = AddComponent<KSpatialComponent>();
    Camera = AddComponent<KCameraComponent>();
    Collision = AddComponent<KCollisionComponent>();
    GameApplication* game = GameApplication::Peek();
    Camera->Camera = game ? game->GetCamera() : nullptr;
    if (game) {
        // FillBallParameter knows the parts by position, so the torus has to be added before the
        // sphere.
        if (KDrawItem* torus = game->GetTorusMesh())
            Renderable->AddInstance(torus, this, WorldObjects());
        if (KDrawItem* sphere = game->GetSphereMesh())
            Renderable->AddInstance(sphere, this, WorldObjects());
    }
    Spatial->Current.Scale = {kRadius, kRadius, kRadius};
    auto* point = new KCollisionPoint();
    point->Radius = kRadius;
    point->ResponseMode = 2;
    point->OnHit = &Betafish::OnHit;
    point->OnBlocks = &NeverBlocks;
    point->OnThird = &Always;
    point->Transform = &Spatial->Transform;
    Collision->Object = point;
    // Two draws, in this order: the direction, then the angle.
    const KVector3 axis = KRandomUnitVector();
    SphereRoll = KQuaternionFromAxisAngle(axis, RandUnit() * 6.2831853f);
}

Betafish::~Betafish()
{
    // The instances have this fish as their parameter source and must not outlive it. The
    // collision point comes from the constructor's new, and the null keeps the component from
    // holding a dangling pointer.
    Renderable->DestroyInstances(WorldObjects());
    delete Collision->Object;
    Collision->Object = nullptr;
}

float Betafish::CirclingRate(float t)
{
    const float phi = kGoldenRatio;
    // The weights 1, 1/phi and phi add up to 2 phi, so the rate stays within 0.65 either way and
    // starts at 0.65 for t = 0. A negative rate circles backwards.
    return 0.65f * (std::cos(t) + std::cos(phi * t) / phi + phi * std::cos(t / phi)) / (2.0f * phi);
}

void Betafish::Update(float, int)
{
    KMotionState& s = Spatial->Current;
    if (s.Position.x < 2.0f) {
        // The brake joins the approach speed without a jump: x = 2 gives -1, x = 1.25 gives -0.5
        // and x = 0.5 gives 0.
        s.Velocity.x = -(s.Position.x - 0.5f) / 1.5f;
        if (s.Position.x < 0.5f) {
            s.Position.x = 0.5f;
            s.Velocity.x = 0.0f;
        }
    }
    KApplication* app = KApplication::Peek();
    const float omega = CirclingRate(app ? app->TickTime : 0.0f);
    const float y = s.Position.y, z = s.Position.z;
    s.Velocity.y = -z * omega;
    s.Velocity.z = y * omega;
}

void Betafish::PostUpdate(float dt, int kind)
{
    if (kind == KTickFrame) {
        KApplication* app = KApplication::Peek();
        Spatial->Interpolate(app ? app->TickAlpha : 1.0f);
        return;
    }
    if (kind != KTickGameStep)
        return;
    Spatial->Integrate(dt);
    KeepToRing();
    const KVector3& v = Spatial->Current.Velocity;
    RollBall(SphereRoll, v, dt);
    // The lean is set afresh each step, not accumulated: a rate of 0.65 at radius 0.65 is a speed
    // of 0.4225, hence 0.845 radians.
    TorusTilt = BallTurn(v, 2.0f * KLength(KVector3{0.0f, v.y, v.z}));
}

void Betafish::KeepToRing()
{
    KVector3& p = Spatial->Current.Position;
    // A step along the tangent lengthens the radius a little, which this undoes. The default ring
    // parameter of 0.5 gives radius 0.65.
    const KVector3 across = KNormalized(KVector3{0.0f, p.y, p.z}) * (0.5f + 0.3f * RingParameter);
    p.y = across.y;
    p.z = across.z;
}

bool Betafish::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    const BallLook look{&TorusTilt, &SphereRoll, {0.1f, 0.3f, 0.8f, 1.0f}};
    return FillBallParameter(param, *Spatial, Camera->Camera, *Renderable, caller, look) ||
           KParamSource::FillParameter(param, passName, caller);
}

// Only a shot scores. Every fish is a mover too, and the fish circling at the
// mouth pass through one another all the time: were any mover to count, they
// would score against each other with nobody playing.
bool Betafish::OnHit(KCollisionInterface* mover, const KCollisionContact& contact)
{
    if (!CollisionOwnerAs<PlayerShot>(mover))
        return false;
    Betafish* fish = CollisionOwnerAs<Betafish>(contact.Other);
    if (!fish)
        return false;
    GameApplication* game = GameApplication::Peek();
    if (game && game->GetPlayer())
        game->GetPlayer()->Score += kHitScore;
    // Popup and debris use the fish's position, so both must come before x is set to 10.
    if (game)
        game->AddEntity(Popup::ForHitAt(fish->Spatial->Current.Position));
    fish->Burst();
    fish->Spatial->Current.Position.x = kSentBackX;
    // Update sets the circling part again, while the -1 lasts for the 8 seconds down to x = 2,
    // where the brake takes over.
    fish->Spatial->Current.Velocity = {-1.0f, 0.0f, 0.0f};
    if (game) {
        game->PlayEffect("Boom", 0.35f);
        game->PlayEffect("Wither", 0.5f);
    }
    return false;
}

void Betafish::Burst()
{
    if (GameApplication* game = GameApplication::Peek())
        game->BurstDebris(Spatial->Current.Position);
}
