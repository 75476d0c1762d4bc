#pragma once
// Collision: swept moves of points through a handful of registered objects.
//
// An entity that moves (KSpatialComponent::Integrate) asks the registry
// (KCollisionRegistry) to trace its straight move from the old to the new
// position against every registered collision object. Each object describes
// itself to the mover as primitive shapes grown by the mover's size
// (KCollisionShape), so the mover is traced as a point. The earliest contact
// wins; an object that blocks the mover bends the rest of the move by the
// mover's response mode (stop, slide, bounce) and the trace goes on from the
// contact; one that does not block is reported once and passed through.
//
// Rules:
// - Every collision object is in the registry from construction to
//   destruction, in order of construction. The registry does not own them:
//   the entity that made one deletes it, before its spatial component goes.
// - Game behaviour hangs on three callbacks per object: hit (run by the
//   mover's spatial component on the object that was run into, once per
//   contact), blocks (asked by the sweep) and a third one the game sets and
//   the sweep never consults.
// - A callback may delete collision objects, the mover's own included. The
//   sweep and the contact list being answered stop referring to an object
//   the moment it leaves the registry (KCollisionWatch), so nothing reaches
//   freed memory.
// - A sweep always ends: a non-blocking object is listed once per sweep, the
//   fifth blocking contact wedges the mover where it is, and a sweep lists at
//   most KCollisionRegistry::kMaxContacts contacts whatever the callbacks answer.
// - Positions that are NaN or infinite never enter the arithmetic: such a
//   move meets nothing, and such an object cannot be hit.
// - Main thread only; no spatial partitioning (the game registers a few dozen
//   objects).
#include "entity/KCollisionContact.h"
#include "entity/KCollisionShape.h"
#include "entity/KRTTIBase.h"

#include "base/KArray.h"

#include <cstdint>

class KTransformInterface;

class KCollisionInterface : public KRTTIBase {
    KILN_TYPE_RECORD(KCollisionInterface, KRTTIBase)

    // Run on the object that was run into; the answer is not used.
    using HitCallback = bool (*)(KCollisionInterface* mover, const KCollisionContact& contact);
    using BlocksCallback = bool (*)(KCollisionInterface* mover);
    using ThirdCallback = bool (*)(KCollisionInterface* other);

    ~KCollisionInterface() override;

    // Appends this object's shapes as the mover sees them; false when it has
    // none for that mover.
    virtual bool GetShapes(KArray<KCollisionShape>& shapes, KCollisionInterface* mover) = 0;
    virtual bool IsEnabled(int unused) = 0;
    virtual bool RunThirdCallback(KCollisionInterface* other);
    // False when no blocks callback is set.
    virtual bool Blocks(KCollisionInterface* mover);
    virtual void SetHitCallback(HitCallback callback) = 0;
    virtual HitCallback GetHitCallback() const = 0;
    virtual void SetBlocksCallback(BlocksCallback callback) = 0;
    virtual BlocksCallback GetBlocksCallback() const = 0;
    virtual void SetThirdCallback(ThirdCallback callback) = 0;
    virtual ThirdCallback GetThirdCallback() const = 0;
    virtual void SetTransformInterface(KTransformInterface* transform) = 0;
    virtual KTransformInterface* GetTransformInterface() const = 0;
    virtual void SetResponseMode(int32_t mode) = 0;
    virtual int32_t GetResponseMode() const = 0;

protected:
    KCollisionInterface();
};
