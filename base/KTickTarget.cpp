/*
 * Registers targets on construction and unregisters them on destruction if the registry still
 * exists.
 */
#include "base/KTickTarget.h"

#include "base/KTickRegistry.h"

KTickTarget::KTickTarget(uint8_t kindMask) : KindMask(kindMask)
{
    KTickRegistry::Instance().Register(KindMask, this);
}

KTickTarget::~KTickTarget()
{
    if (KTickRegistry::Exists())
        KTickRegistry::Instance().Unregister(KindMask, this);
}
