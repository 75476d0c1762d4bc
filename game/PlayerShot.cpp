/*
 * Builds a shot out of components and carries it through two kinds of tick. On a game step Update
 * spins the shot, then PostUpdate moves it and marks it for deletion once it has left its range.
 * On a frame tick PostUpdate only interpolates between steps for drawing.
 */
#include "game/PlayerShot.h"

#include "core/KApplication.h"
#include "entity/KCameraComponent.h"
#include "entity/KCollisionComponent.h"
#include "entity/KCollisionPoint.h"
#include "entity/KDeleteComponent.h"
#include "entity/KRenderableComponent.h"
#include "entity/KSpatialComponent.h"
#include "game/BallMotion.h"
#include "game/Betafish.h"
#include "game/CollisionOwner.h"
#include "game/GameApplication.h"

namespace {

constexpr float kSize = 0.01f;
constexpr float kEndOfFlight = 5.0f;

bool NeverHit(KCollisionInterface*, const KCollisionContact&) { return false; }
bool Always(KCollisionInterface*) { return true; }

// The constructor adds the quad under this name and the destructor destroys instances under it, so
// both must take it from here.
const KFixedName& AlphaWorldObjects()
{
    static const KFixedName name("Alpha World Objects");
    return name;
}

} // namespace

PlayerShot::PlayerShot() : KTickTarget(KTickGameStep | KTickFrame)
{
    Renderable = AddComponent<KRenderableComponent>();
    Spatial = AddComponent<KSpatialComponent>();
    Camera = AddComponent<KCameraComponent>();
    Collision = AddComponent<KCollisionComponent>();
    Deletion = AddComponent<KDeleteComponent>();
    GameApplication* game = GameApplication::Peek();
    Camera->Camera = game ? game->GetCamera() : nullptr;
    // Without an application or a shot mesh the shot still gets its motion and its collision
    // point, just no instance to draw.
    if (game)
        if (KDrawItem* quad = game->GetShotMesh())
            Renderable->AddInstance(quad, this, AlphaWorldObjects());
    Spatial->Current.Scale = {kSize, kSize, kSize};
    auto* point = new KCollisionPoint();
    point->Radius = kSize;
    point->ResponseMode = 1;
    point->OnHit = &NeverHit;
    point->OnBlocks = &PlayerShot::BlocksFish;
    point->OnThird = &Always;
    // The point holds the address of the spatial component's transform, so it follows the shot
    // without being updated, and the component must outlive this use.
    point->Transform = &Spatial->Transform;
    Collision->Object = point;
}

PlayerShot::~PlayerShot()
{
    Renderable->DestroyInstances(AlphaWorldObjects());
    // The constructor made the point with new, so it is deleted here; clearing the pointer leaves
    // no dangling address in the component.
    delete Collision->Object;
    Collision->Object = nullptr;
}

bool PlayerShot::BlocksFish(KCollisionInterface* mover)
{
    return CollisionOwnerAs<Betafish>(mover) != nullptr;
}

// One turn a second about its own axis.
void PlayerShot::Update(float dt, int kind)
{
    if (kind != KTickGameStep)
        return;
    KQuaternion& q = Spatial->Current.Orientation;
    q = KQuaternionMultiply(q, KQuaternionFromAxisAngle({1.0f, 0.0f, 0.0f}, 6.2831853f * dt));
}

void PlayerShot::PostUpdate(float dt, int kind)
{
    if (kind == KTickFrame) {
        KApplication* app = KApplication::Peek();
        Spatial->Interpolate(app ? app->TickAlpha : 1.0f);
        return;
    }
    if (kind != KTickGameStep)
        return;
    Spatial->Integrate(dt);
    const KVector3& p = Spatial->Current.Position;
    // Tested after the move, on the new position. The squared radius is compared with 0.5 squared,
    // which saves a square root: y = 0.3, z = 0.39 gives 0.2421 and ends the flight.
    if (p.x > kEndOfFlight || p.y * p.y + p.z * p.z < 0.25f)
        Deletion->Marked = true;
}

bool PlayerShot::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    return FillPlainParameter(param, *Spatial, Camera->Camera) || KParamSource::FillParameter(param, passName, caller);
}
