#pragma once
// A collision object attached to a spatial component, which it reaches
// through that component's transform interface.
#include "entity/KCollisionInterface.h"

class KCollisionInstance : public KCollisionInterface {
    KILN_TYPE_RECORD(KCollisionInstance, KCollisionInterface, KRTTIBase)

protected:
    KCollisionInstance() = default;
};
