#pragma once
// Entities: every game object is a KEntity that owns a list of components.
//
// Ownership: the application's entity list (KEntityList) owns the entities;
// an entity owns its components, and its class owns its render instances
// (kept in its KRenderableComponent) and its collision object. Components
// live exactly as long as their entity.
//
// Shape of an entity class: KEntity first, then KTickTarget (the registry
// ticks it: game step and frame), then KParamSource when it is drawn through
// render instances (the renderer asks it for effect parameters; the instance
// being drawn is the caller). All three are parts of one object: deleting it
// through any of them deletes the whole entity.
//
// Construction order: components (renderable, spatial, camera, collision,
// then the class's own), then render instances added to their groups, then
// the class's values; the creator appends the entity to the application's
// list. Destruction order: the class removes and deletes its render instances
// and its collision object, then the tick target leaves the registry, then
// KEntity deletes the components in the order they were added.
//
// Timing: entities are never deleted during a tick. Code that wants an
// entity gone sets its KDeleteComponent's flag; the application sweeps the
// list after every game step. Main thread only.
//
// Components are found by type (IsA), never by position: asking for a base
// type answers the first component of any subclass of it.
//
// Motion and collision: KSpatialComponent steps an entity and sweeps each
// move through the collision registry; entity/KCollisionInterface.h has the
// rules of collision objects and their callbacks.
#include "base/KArray.h"
#include "entity/KComponent.h"

class KEntity : public KRTTIBase {
    KILN_TYPE_RECORD(KEntity, KRTTIBase)

    KEntity() = default;
    ~KEntity() override;

    // A new T with default values, owned by this entity; null, adding nothing,
    // when a T (or a subclass of T) is there already.
    template <typename T>
    T* AddComponent()
    {
        if (FindComponent<T>())
            return nullptr;
        T* component = new T();
        Attach(component);
        return component;
    }

    // The first component that is a T, in the order added; null when none is.
    template <typename T>
    T* FindComponent() const
    {
        return static_cast<T*>(FindComponent(T::StaticTypeId()));
    }
    KComponent* FindComponent(KTypeId type) const;

    int GetComponentCount() const { return Components.Count(); }
    KComponent* GetComponent(int index) const { return Components[index]; }

private:
    void Attach(KComponent* component);

    KArray<KComponent*> Components;
};
