/*
 * Advances an entity by one step, sweeps the move through the collision registry and answers what
 * it touched. Integrate sets the order: motion, ageing of the jump flags, the sweep, the check for
 * leaving the ground, then the riders. When a sweep is blocked, AnswerContacts settles position,
 * velocity and jump state from the shared Contacts list, which the next sweep reuses.
 */
#include "entity/KSpatialComponent.h"

#include "entity/KBasingComponent.h"
#include "core/KProfiler.h"
#include "entity/KCollisionComponent.h"
#include "entity/KCollisionInterface.h"
#include "entity/KCollisionRegistry.h"
#include "entity/KEntity.h"
#include "entity/KJumpComponent.h"
#include "entity/KResponseMode.h"

#include <cmath>

void KSpatialComponent::Integrate(float dt)
{
    KStepMotion(Previous, Current, dt);
    KJumpComponent* jump = Owner ? Owner->FindComponent<KJumpComponent>() : nullptr;
    // Must precede the sweep, which sets Grounded and AtWall afresh from this step's contacts.
    if (jump)
        ShiftJumpFlags(*jump);
    Sweep(Previous.Position, Current.Position);
    if (jump)
        CountLeavingGround(*jump);
    // Measured after the sweep, so riders move by the distance left after any snap: a move of 5
    // stopped at 3 carries them 3.
    MoveRiders(Current.Position - Previous.Position);
}

void KSpatialComponent::ShiftJumpFlags(KJumpComponent& jump)
{
    jump.PreviouslyGrounded = jump.Grounded;
    jump.Grounded = false;
    jump.PreviouslyAtWall = jump.AtWall;
    jump.AtWall = false;
}

void KSpatialComponent::CountLeavingGround(KJumpComponent& jump)
{
    if (!jump.PreviouslyGrounded || jump.Grounded)
        return;
    // Leaving the ground uses one count: with Limit 2, Counter drops from 2 to 1. The callback
    // runs only while the count is still full, and before the decrement.
    if (jump.Counter == jump.Limit)
        if (KJumpComponent::Callback leaveGround = jump.GetLeaveGroundCallback())
            leaveGround(Owner);
    --jump.Counter;
}

void KSpatialComponent::MoveRiders(const KVector3& delta)
{
    KBasingComponent* basing = Owner ? Owner->FindComponent<KBasingComponent>() : nullptr;
    if (!basing)
        return;
    for (KEntity* rider : basing->Riders) {
        KSpatialComponent* spatial = rider ? rider->FindComponent<KSpatialComponent>() : nullptr;
        if (!spatial)
            continue;
        KVector3 from = spatial->Current.Position;
        spatial->Current.Position += delta;
        // The rider's own sweep answers its contacts, so an obstacle can hold it back. Its own
        // riders are not carried by this call.
        spatial->Sweep(from, spatial->Current.Position);
    }
}

void KSpatialComponent::Sweep(const KVector3& from, const KVector3& to)
{
    KVector3 move = to - from;
    if (KDot(move, move) == 0.0f)
        return;
    KCollisionComponent* collision = Owner ? Owner->FindComponent<KCollisionComponent>() : nullptr;
    if (!collision || !collision->Object)
        return;
    // The watch stays open while the contacts are answered: a hit callback
    // that deletes a collision object (this entity's own included) clears it
    // from the list instead of leaving a dangling pointer there.
    static const KNameId kCollision = KName("Collision");
    KProfileScope profile(kCollision);
    KCollisionRegistry& registry = KCollisionRegistry::Instance();
    KCollisionWatch watch;
    watch.Mover = collision->Object;
    watch.Contacts = &Contacts;
    KCollisionWatchScope scope(watch);
    KVector3 end = to;
    // True ends the step with the position as moved; false must leave at least the end point entry
    // in Contacts.
    if (registry.Sweep(from, end, collision->Object, Contacts))
        return;
    AnswerContacts(watch);
}

// Contacts are every entry but the final one, which holds the settled end point.
void KSpatialComponent::AnswerContacts(KCollisionWatch& watch)
{
    const int contactCount = Contacts.Count() - 1;
    for (int i = 0; i < contactCount && watch.Mover; ++i) {
        KCollisionInterface* other = Contacts[i].Other;
        if (KCollisionInterface::HitCallback hit = other ? other->GetHitCallback() : nullptr)
            hit(watch.Mover, Contacts[i]);
    }
    // Comes after the hit callbacks, so it overwrites a position they wrote.
    if (SnapToEnd)
        Current.Position = Contacts[Contacts.Count() - 1].Point;
    RespondToBlocking(watch);
    if (KJumpComponent* jump = Owner ? Owner->FindComponent<KJumpComponent>() : nullptr)
        UpdateJumpContacts(watch, *jump);
    for (int i = 0; i < contactCount && OnContact; ++i)
        OnContact(Owner, Contacts[i]);
}

void KSpatialComponent::RespondToBlocking(KCollisionWatch& watch)
{
    const int contactCount = Contacts.Count() - 1;
    for (int i = 0; i < contactCount && VelocityResponse && watch.Mover; ++i) {
        KCollisionInterface* other = Contacts[i].Other;
        // Mover is tested again because Blocks may run code that clears it. Each contact bends the
        // velocity left by the one before: (3, -4, 0) against normal (0, -1, 0) slides to (3, 0,
        // 0).
        if (other && other->Blocks(watch.Mover) && watch.Mover)
            Current.Velocity = KApplyResponseMode(Current.Velocity, Contacts[i].Normal, watch.Mover->GetResponseMode());
    }
}

void KSpatialComponent::UpdateJumpContacts(KCollisionWatch& watch, KJumpComponent& jump)
{
    const int contactCount = Contacts.Count() - 1;
    for (int i = 0; i < contactCount && watch.Mover; ++i) {
        KCollisionInterface* other = Contacts[i].Other;
        // Ground normals point down, from the mover into the surface; for unit normals, -0.8
        // admits slopes up to about 37 degrees.
        if (!other || Contacts[i].Normal.y >= -0.8f || !other->Blocks(watch.Mover))
            continue;
        // Several ground contacts in one step are one landing.
        const bool landing = !jump.Grounded && !jump.PreviouslyGrounded;
        jump.Grounded = true;
        if (!landing)
            continue;
        // Runs before Landing and Counter are set, so values the callback writes there are lost.
        if (KJumpComponent::Callback land = jump.GetLandCallback())
            land(Owner);
        jump.Landing = 1.0f;
        jump.Counter = jump.Limit;
    }
    // Walls count only when no ground was found, and the callback runs for each wall contact, on
    // every such step.
    for (int i = 0; i < contactCount && watch.Mover && !jump.Grounded; ++i) {
        KCollisionInterface* other = Contacts[i].Other;
        if (!other || std::fabs(Contacts[i].Normal.x) <= 0.8f || !other->Blocks(watch.Mover))
            continue;
        jump.AtWall = true;
        if (KJumpComponent::Callback wall = jump.GetWallCallback())
            wall(Owner);
    }
}

void KSpatialComponent::Interpolate(float alpha)
{
    KBlendMotion(Previous, Current, alpha, PreviousInterpolated, Interpolated);
}

KMatrix& KSpatialComponent::GetWorldMatrix(KMatrix& result, const KMatrix* extraRotation) const
{
    return KWorldMatrix(result, Interpolated, extraRotation);
}
