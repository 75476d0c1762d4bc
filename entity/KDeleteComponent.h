#pragma once
// Asks the application to destroy the entity after the current game step.
// Marking is one-way: nothing clears the flag, and entities without this
// component are never swept.
#include "entity/KComponent.h"

class KDeleteComponent : public KComponent {
    KILN_TYPE_RECORD(KDeleteComponent, KComponent, KRTTIBase)

    bool Marked = false;
};
