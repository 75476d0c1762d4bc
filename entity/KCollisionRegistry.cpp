#include "entity/KCollisionRegistry.h"

#include "entity/KBasingComponent.h"
#include "entity/KCollisionInstance.h"
#include "entity/KEntity.h"
#include "entity/KResponseMode.h"
#include "entity/KSpatialComponent.h"
#include "entity/KTransformInterface.h"

#include <limits>

namespace {

KCollisionRegistry* g_Instance = nullptr;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr int kShapeCapacity = 16;

KCollisionContact NoContact() { return {nullptr, {}, {}, kInfinity}; }

KEntity* EntityOf(KCollisionInterface* object)
{
    if (!object->IsA(KCollisionInstance::StaticTypeId()))
        return nullptr;
    KTransformInterface* transform = object->GetTransformInterface();
    KSpatialComponent* spatial = transform ? transform->GetOwner() : nullptr;
    return spatial ? spatial->Owner : nullptr;
}

KEntity* RidingEntityOf(KCollisionInterface* object)
{
    KEntity* entity = EntityOf(object);
    return entity && entity->FindComponent<KBasingComponent>() ? entity : nullptr;
}

// A rider never runs into the entity it rides: they move together.
bool RidesOn(KCollisionInterface* object, KEntity* ridingMover)
{
    KEntity* entity = ridingMover ? EntityOf(object) : nullptr;
    KBasingComponent* basing = entity ? entity->FindComponent<KBasingComponent>() : nullptr;
    return basing && basing->RidesOn == ridingMover;
}

bool Listed(const KArray<KCollisionContact>& contacts, const KCollisionInterface* object)
{
    for (const KCollisionContact& contact : contacts)
        if (contact.Other == object)
            return true;
    return false;
}

} // namespace

KCollisionRegistry& KCollisionRegistry::Instance()
{
    if (!g_Instance)
        g_Instance = new KCollisionRegistry();
    return *g_Instance;
}

bool KCollisionRegistry::Exists() { return g_Instance != nullptr; }

void KCollisionRegistry::Destroy()
{
    delete g_Instance;
    g_Instance = nullptr;
}

KCollisionRegistry::KCollisionRegistry() : Shapes(kShapeCapacity, true) {}

void KCollisionRegistry::Add(KCollisionInterface* object)
{
    if (object && Objects.Find(object) < 0)
        Objects.Add(object);
}

void KCollisionRegistry::Remove(KCollisionInterface* object)
{
    const int index = object ? Objects.Find(object) : -1;
    if (index < 0)
        return;
    if (Walking > 0) {
        Objects[index] = nullptr;
        HasHoles = true;
    } else {
        Objects.RemoveAt(index);
    }
    for (KCollisionWatch* watch = Watches; watch; watch = watch->Next) {
        if (watch->Mover == object)
            watch->Mover = nullptr;
        if (watch->Candidate && watch->Candidate->Other == object)
            *watch->Candidate = NoContact();
        if (watch->Contacts)
            for (KCollisionContact& contact : *watch->Contacts)
                if (contact.Other == object)
                    contact.Other = nullptr;
    }
}

int KCollisionRegistry::Count() const
{
    int count = 0;
    for (KCollisionInterface* object : Objects)
        count += object ? 1 : 0;
    return count;
}

bool KCollisionRegistry::Contains(KCollisionInterface* object) const { return object && Objects.Find(object) >= 0; }

void KCollisionRegistry::OpenWatch(KCollisionWatch& watch)
{
    watch.Next = Watches;
    Watches = &watch;
}

void KCollisionRegistry::CloseWatch(KCollisionWatch& watch)
{
    for (KCollisionWatch** link = &Watches; *link; link = &(*link)->Next) {
        if (*link == &watch) {
            *link = watch.Next;
            return;
        }
    }
}

void KCollisionRegistry::Compact()
{
    for (int i = Objects.Count() - 1; i >= 0; --i)
        if (!Objects[i])
            Objects.RemoveAt(i);
    HasHoles = false;
}

bool KCollisionRegistry::Sweep(const KVector3& from, KVector3& to, KCollisionInterface* mover,
                               KArray<KCollisionContact>& contacts)
{
    contacts.Clear();
    if (mover && KIsFinite(from) && KIsFinite(to)) {
        KCollisionContact candidate;
        KCollisionWatch watch;
        watch.Mover = mover;
        watch.Contacts = &contacts;
        watch.Candidate = &candidate;
        KCollisionWatchScope scope(watch);
        ++Walking;
        Path path{from, to, RidingEntityOf(mover)};
        Trace(path, watch);
        to = path.End;
        if (--Walking == 0 && HasHoles)
            Compact();
    }
    const bool nothingMet = contacts.IsEmpty();
    contacts.Add({nullptr, to, {}, kInfinity});
    return nothingMet;
}

// Each pass finds the earliest contact on what is left of the move. A
// blocking one moves the start to it and bends the rest of the move; a
// passing one leaves the path alone and is skipped from then on.
void KCollisionRegistry::Trace(Path& path, KCollisionWatch& watch)
{
    KArray<KCollisionContact>& contacts = *watch.Contacts;
    KCollisionContact& candidate = *watch.Candidate;
    int blocking = 0;
    while (contacts.Count() < kMaxContacts) {
        candidate = NoContact();
        FindEarliest(path, watch);
        if (!watch.Mover || !candidate.Other || !(candidate.Fraction <= 1.0f))
            return;
        contacts.Add(candidate);
        KCollisionInterface* other = candidate.Other;
        const bool blocks = other->Blocks(watch.Mover);
        if (!watch.Mover)
            return;
        if (!blocks)
            continue;
        const KVector3 move = path.End - path.Start;
        if (++blocking > kMaxBlockingContacts) {
            // Wedged between surfaces: it ends at this contact.
            path.End = path.Start + move * candidate.Fraction;
            return;
        }
        const KVector3 travelled = move * candidate.Fraction;
        const KVector3 rest = KApplyResponseMode(move - travelled, candidate.Normal, watch.Mover->GetResponseMode());
        path.Start += travelled;
        path.End = path.Start + rest;
    }
}

void KCollisionRegistry::FindEarliest(const Path& path, KCollisionWatch& watch)
{
    KCollisionContact& candidate = *watch.Candidate;
    for (int i = 0; i < Objects.Count(); ++i) {
        KCollisionInterface* object = Objects[i];
        if (!object || Skips(object, path, watch))
            continue;
        // The questions above run callbacks, which may remove anything.
        if (!watch.Mover)
            return;
        if (Objects[i] != object)
            continue;
        Shapes.Clear();
        if (!object->GetShapes(Shapes, watch.Mover))
            continue;
        for (const KCollisionShape& shape : Shapes) {
            KCollisionContact hit;
            // Ties keep the earlier object.
            if (KSweepShape(shape, path.Start, path.End, SkinDistance, hit) && hit.Fraction < candidate.Fraction) {
                candidate = hit;
                candidate.Other = object;
            }
        }
    }
}

bool KCollisionRegistry::Skips(KCollisionInterface* object, const Path& path, KCollisionWatch& watch)
{
    KCollisionInterface* mover = watch.Mover;
    if (object == mover || !mover || !object->IsEnabled(0) || RidesOn(object, path.RidingMover))
        return true;
    // A passing object is reported once per sweep.
    return Listed(*watch.Contacts, object) && watch.Mover && !object->Blocks(watch.Mover);
}
