#pragma once
// The application's list of live entities. It owns them: whatever is in the
// list is deleted by the sweep, by DestroyAll or with the list.
//
// The sweep runs between game steps, never inside a tick. The walks go by
// index and re-read the count, and a slot is cleared before its entity is
// deleted: an entity's destructor may append new entities (they are walked
// too) without the list ever holding a dead pointer.
#include "base/KArray.h"

class KEntity;

class KEntityList {
public:
    KEntityList() = default;
    ~KEntityList() { DestroyAll(); }
    KEntityList(const KEntityList&) = delete;
    KEntityList& operator=(const KEntityList&) = delete;

    // Takes ownership.
    void Add(KEntity* entity) { Entities.Add(entity); }
    // Deletes every entity whose delete component is marked, keeping the order
    // of the rest. Entities without a delete component always stay.
    void SweepDeleted();
    void DestroyAll();
    // Shows or hides every render instance of every entity that has them.
    void SetVisible(bool on);

    int Count() const { return Entities.Count(); }
    KEntity* operator[](int index) const { return Entities[index]; }

private:
    static bool IsMarkedForDeletion(const KEntity& entity);

    KArray<KEntity*> Entities;
};
