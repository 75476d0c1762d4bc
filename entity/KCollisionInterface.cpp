/*
 * Ties registry membership to the object's lifetime and runs its optional callbacks, an unset one
 * counting as false.
 */
#include "entity/KCollisionInterface.h"

#include "entity/KCollisionRegistry.h"

KCollisionInterface::KCollisionInterface() { KCollisionRegistry::Instance().Add(this); }

KCollisionInterface::~KCollisionInterface()
{
    // An object may outlive the registry, and then there is nothing to leave.
    if (KCollisionRegistry::Exists())
        KCollisionRegistry::Instance().Remove(this);
}

bool KCollisionInterface::RunThirdCallback(KCollisionInterface* other)
{
    ThirdCallback callback = GetThirdCallback();
    return callback ? callback(other) : false;
}

bool KCollisionInterface::Blocks(KCollisionInterface* mover)
{
    BlocksCallback callback = GetBlocksCallback();
    return callback ? callback(mover) : false;
}
