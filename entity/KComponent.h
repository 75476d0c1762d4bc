#pragma once
// A component: one piece of an entity's state or behaviour, owned by the
// entity and found on it by type (KEntity::FindComponent).
#include "entity/KRTTIBase.h"

class KEntity;

class KComponent : public KRTTIBase {
    KILN_TYPE_RECORD(KComponent, KRTTIBase)

    // The entity that holds it; set when it is added. Not owning.
    KEntity* Owner = nullptr;
};
