#pragma once
// Ground and wall contact of an entity that jumps. The spatial step keeps the
// flags: each step the current flags move to the previous ones and are
// cleared, the collision sweep sets them again from blocking contacts, and
// leaving the ground (or landing, or meeting a wall) runs the callbacks.
// Starting a jump is the entity's own business.
#include "entity/KComponent.h"

#include <cstdint>

class KJumpComponent : public KComponent {
    KILN_TYPE_RECORD(KJumpComponent, KComponent, KRTTIBase)

    using Callback = void (*)(KEntity* entity);

    virtual Callback GetLandCallback() const { return OnLand; }
    virtual Callback GetLeaveGroundCallback() const { return OnLeaveGround; }
    virtual Callback GetWallCallback() const { return OnWall; }

    bool Grounded = false;
    bool PreviouslyGrounded = false;
    bool AtWall = false;
    bool PreviouslyAtWall = false;
    // Landing sets Counter to Limit; every step that leaves the ground counts
    // it down, and leave-ground runs only while it still equals Limit.
    int32_t Limit = 0;
    int32_t Counter = 0;
    float Landing = 0.0f;
    Callback OnLand = nullptr;
    Callback OnLeaveGround = nullptr;
    Callback OnWall = nullptr;
};
