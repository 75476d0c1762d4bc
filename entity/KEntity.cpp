#include "entity/KEntity.h"

KEntity::~KEntity()
{
    // A component's destructor may still look for its siblings: the slot is
    // cleared before the delete, so a lookup never meets a dead component.
    for (int i = 0; i < Components.Count(); ++i) {
        KComponent* component = Components[i];
        Components[i] = nullptr;
        delete component;
    }
    Components.Clear();
}

KComponent* KEntity::FindComponent(KTypeId type) const
{
    for (KComponent* component : Components)
        if (component && component->IsA(type))
            return component;
    return nullptr;
}

void KEntity::Attach(KComponent* component)
{
    component->Owner = this;
    Components.Add(component);
}
