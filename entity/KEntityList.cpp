#include "entity/KEntityList.h"

#include "entity/KDeleteComponent.h"
#include "entity/KEntity.h"
#include "entity/KRenderableComponent.h"

bool KEntityList::IsMarkedForDeletion(const KEntity& entity)
{
    KDeleteComponent* deletion = entity.FindComponent<KDeleteComponent>();
    return deletion && deletion->Marked;
}

void KEntityList::SweepDeleted()
{
    for (int i = 0; i < Entities.Count(); ++i) {
        KEntity* entity = Entities[i];
        if (!entity || !IsMarkedForDeletion(*entity))
            continue;
        Entities[i] = nullptr;
        delete entity;
        // The next entity moved into slot i: look at it before moving on, or
        // the second of two adjacent marked entities would survive the step.
        Entities.RemoveAt(i);
        --i;
    }
}

void KEntityList::DestroyAll()
{
    for (int i = 0; i < Entities.Count(); ++i) {
        KEntity* entity = Entities[i];
        Entities[i] = nullptr;
        delete entity;
    }
    Entities.Clear();
}

void KEntityList::SetVisible(bool on)
{
    for (KEntity* entity : Entities)
        if (entity)
            if (KRenderableComponent* renderable = entity->FindComponent<KRenderableComponent>())
                renderable->SetVisible(on);
}
