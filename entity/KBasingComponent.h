#pragma once
// An entity others can ride on (a platform), or one riding on another. Riders
// move by whatever their base moved in a step; the collision sweep ignores
// contacts between a rider and the entity it rides. The lists do not own
// their entities.
#include "base/KArray.h"
#include "entity/KComponent.h"

class KBasingComponent : public KComponent {
    KILN_TYPE_RECORD(KBasingComponent, KComponent, KRTTIBase)

    KArray<KEntity*> Riders;
    KEntity* RidesOn = nullptr;
};
