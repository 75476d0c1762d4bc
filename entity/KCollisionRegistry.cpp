#include "entity/KCollisionRegistry.h"

#include "entity/KBasingComponent.h"
#include "entity/KCollisionInstance.h"
#include "entity/KCollisionPoint.h"
#include "entity/KEntity.h"
#include "entity/KResponseMode.h"
#include "entity/KSpatialComponent.h"
#include "entity/KTransformInterface.h"

#include <cmath>
#include <limits>
#include <typeinfo>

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

// Every object of the game is a plain KCollisionPoint: one sphere, always
// enabled. Its sphere is swept here rather than through GetShapes and
// KSweepShape, which cost a shape record, two virtual calls, a check of
// twelve floats and a square root for each of the thousands of pairs a step
// tries, nearly all of them misses. The arithmetic up to the root is
// KSweepSphere's, in the same order, and the pairs it cannot call misses go
// to KSweepSphere itself, so every contact is theirs bit for bit. A subclass
// may show other shapes: only the exact type takes this path.
bool IsPlainPoint(const KCollisionInterface& object) { return typeid(object) == typeid(KCollisionPoint); }

bool SweepPlainPoint(const KCollisionPoint& point, const KCollisionInterface* mover, bool moverIsPoint,
                     const KVector3& start, const KVector3& end, float skin, KCollisionContact& hit)
{
    if (!point.Transform)
        return false;
    float radius = point.Radius;
    if (moverIsPoint)
        radius += static_cast<const KCollisionPoint*>(mover)->Radius;
    const KVector3 centre = point.Transform->GetPosition();
    // KIsFinite's test, inline: called out of line it was a sixth of the step.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z) || !std::isfinite(radius))
        return false;
    const KVector3 d = end - start;
    const float a = KDot(d, d);
    if (!(a > 0.0f))
        return false;
    const KVector3 toCentre = centre - start;
    const float h = KDot(d, toCentre);
    // The nearer root (h - sqrt(...)) / a is at or behind the start when h is
    // not ahead, and NaN when the line misses: no hit either way.
    if (!(h > 0.0f))
        return false;
    const float o = KDot(toCentre, toCentre);
    if (!(h * h - a * (o - radius * radius) >= 0.0f))
        return false;
    return KSweepSphere(KCollisionShape::Sphere(centre, radius), start, end, skin, hit);
}

// Skips() for an object known to be enabled, whose IsEnabled need not be asked.
bool SkipsEnabled(KCollisionInterface* object, KEntity* ridingMover, KCollisionWatch& watch)
{
    KCollisionInterface* mover = watch.Mover;
    if (object == mover || !mover || RidesOn(object, ridingMover))
        return true;
    // A passing object is reported once per sweep.
    return Listed(*watch.Contacts, object) && watch.Mover && !object->Blocks(watch.Mover);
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
    const bool moverIsPoint = watch.Mover && watch.Mover->IsA(KCollisionPoint::StaticTypeId());
    for (int i = 0; i < Objects.Count(); ++i) {
        KCollisionInterface* object = Objects[i];
        if (!object)
            continue;
        // A plain point is always enabled.
        const bool plain = IsPlainPoint(*object);
        if (plain ? SkipsEnabled(object, path.RidingMover, watch) : Skips(object, path, watch))
            continue;
        // The questions above run callbacks, which may remove anything.
        if (!watch.Mover)
            return;
        if (Objects[i] != object)
            continue;
        if (plain) {
            KCollisionContact hit;
            if (SweepPlainPoint(static_cast<KCollisionPoint&>(*object), watch.Mover, moverIsPoint, path.Start,
                                path.End, SkinDistance, hit) &&
                hit.Fraction < candidate.Fraction) {
                candidate = hit;
                candidate.Other = object;
            }
            continue;
        }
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
    if (object == watch.Mover || !watch.Mover || !object->IsEnabled(0))
        return true;
    return SkipsEnabled(object, path.RidingMover, watch);
}
