#pragma once
// An entity's place in the world and its motion.
//
// Current is the simulated state: game code reads and writes it directly.
// Integrate advances it by one fixed game step (velocity Verlet) and sweeps
// the move through the collision system; the entity calls it from its game
// step PostUpdate. Interpolate blends Previous and Current by the share of a
// step that has elapsed, once per drawn frame, into Interpolated: drawing
// reads only Interpolated, so motion is smooth between steps. An entity that
// does not call them does not move, or is drawn where it last was.
//
// A new component's records are all the defaults: an entity is drawn at the
// origin until its first frame tick, whatever its creator writes into Current.
#include "base/KArray.h"
#include "entity/KCollisionContact.h"
#include "entity/KComponent.h"
#include "entity/KMotionState.h"
#include "entity/KTransformInterface.h"
#include "math/KMatrix.h"

class KCollisionInterface;
class KJumpComponent;
struct KCollisionWatch;

class KSpatialComponent : public KComponent {
    KILN_TYPE_RECORD(KSpatialComponent, KComponent, KRTTIBase)

    // Called once per contact, in the order met, after the sweep that met it
    // has applied its velocity response.
    using ContactCallback = void (*)(KEntity* entity, const KCollisionContact& contact);

    KSpatialComponent() : Transform(*this) {}

    virtual void SetContactCallback(ContactCallback callback) { OnContact = callback; }
    virtual ContactCallback GetContactCallback() const { return OnContact; }

    void Integrate(float dt);
    void Interpolate(float alpha);
    // Scale, then extraRotation (if any), then orientation, then translation,
    // all from the interpolated state.
    KMatrix& GetWorldMatrix(KMatrix& result, const KMatrix* extraRotation = nullptr) const;

    KTransformInterface Transform;
    KMotionState Previous;
    KMotionState Current;
    KMotionState PreviousInterpolated;
    KMotionState Interpolated;
    // After a move that touched something, take the end point the sweep settled on.
    bool SnapToEnd = true;
    // After a move that touched something blocking, bend the velocity by the
    // collision object's response mode.
    bool VelocityResponse = true;

private:
    void ShiftJumpFlags(KJumpComponent& jump);
    void CountLeavingGround(KJumpComponent& jump);
    void MoveRiders(const KVector3& delta);
    void Sweep(const KVector3& from, const KVector3& to);
    void AnswerContacts(KCollisionWatch& watch);
    void RespondToBlocking(KCollisionWatch& watch);
    void UpdateJumpContacts(KCollisionWatch& watch, KJumpComponent& jump);

    ContactCallback OnContact = nullptr;
    // The last sweep's contacts, kept so that a step allocates nothing once grown.
    KArray<KCollisionContact> Contacts{0, true};
};
