#pragma once
// The entity behind a collision object: its transform, the spatial component
// that owns the transform, and that component's entity. Null wherever the
// chain breaks (an object left the registry, a transform without an owner).
#include "entity/KCollisionInterface.h"
#include "entity/KEntity.h"
#include "entity/KSpatialComponent.h"

inline KEntity* CollisionOwner(const KCollisionInterface* object)
{
    KTransformInterface* transform = object ? object->GetTransformInterface() : nullptr;
    KSpatialComponent* spatial = transform ? transform->GetOwner() : nullptr;
    return spatial ? spatial->Owner : nullptr;
}

// The owner when it is a T (or derived from one), else null.
template <typename T>
T* CollisionOwnerAs(const KCollisionInterface* object)
{
    KEntity* entity = CollisionOwner(object);
    return entity && entity->IsA(T::StaticTypeId()) ? static_cast<T*>(entity) : nullptr;
}
