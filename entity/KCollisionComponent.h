#pragma once
// Names the entity's collision object. The component does not own it: the
// entity class deletes the object in its destructor, so that it leaves the
// registry before the spatial component it reads goes away.
#include "entity/KComponent.h"

class KCollisionInterface;

class KCollisionComponent : public KComponent {
    KILN_TYPE_RECORD(KCollisionComponent, KComponent, KRTTIBase)

    KCollisionInterface* Object = nullptr;
};
