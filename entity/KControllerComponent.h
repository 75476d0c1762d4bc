#pragma once
// The kind of every component that reads controls for its entity. Abstract:
// only its subclasses are added to entities, and FindComponent for this type
// answers whichever of them the entity has.
#include "entity/KComponent.h"

class KControllerComponent : public KComponent {
    KILN_TYPE_RECORD(KControllerComponent, KComponent, KRTTIBase)

protected:
    KControllerComponent() = default;
};
