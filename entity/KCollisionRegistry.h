#pragma once
// The process's list of collision objects and the swept move through them
// (the rules are in entity/KCollisionInterface.h).
//
// Created on first use; the engine teardown destroys it. Objects made after
// that create a new one.
#include "base/KArray.h"
#include "entity/KCollisionContact.h"
#include "entity/KCollisionShape.h"

class KCollisionInterface;
class KEntity;

// Pointers that must not outlive the objects they name: while a watch is
// open, an object leaving the registry is cleared from its mover, its
// candidate and its contact list (Other becomes null).
struct KCollisionWatch {
    KCollisionInterface* Mover = nullptr;
    KArray<KCollisionContact>* Contacts = nullptr;
    KCollisionContact* Candidate = nullptr;
    KCollisionWatch* Next = nullptr;
};

class KCollisionRegistry {
public:
    // More contacts than this in one sweep end it where it is; only callbacks
    // that contradict themselves (blocking one moment and not the next) get there.
    static constexpr int kMaxContacts = 64;
    static constexpr int kMaxBlockingContacts = 4;

    static KCollisionRegistry& Instance();
    static bool Exists();
    static void Destroy();

    KCollisionRegistry(const KCollisionRegistry&) = delete;
    KCollisionRegistry& operator=(const KCollisionRegistry&) = delete;

    // Appends the object unless it is there already.
    void Add(KCollisionInterface* object);
    // Keeps the order of the others; clears the object from every open watch.
    void Remove(KCollisionInterface* object);
    int Count() const;
    bool Contains(KCollisionInterface* object) const;

    // Traces mover from `from` to `to`. contacts gets every contact in the
    // order met, then the final entry; `to` becomes the point the move
    // settled on. True when nothing was met.
    bool Sweep(const KVector3& from, KVector3& to, KCollisionInterface* mover, KArray<KCollisionContact>& contacts);

    void OpenWatch(KCollisionWatch& watch);
    void CloseWatch(KCollisionWatch& watch);

    // Movers stop this far short of a surface, along its normal.
    float SkinDistance = 0.015f;

private:
    KCollisionRegistry();
    ~KCollisionRegistry() = default;

    // What is left of the move, and the mover's entity when it takes part
    // in riding (has a KBasingComponent); looked up once per sweep.
    struct Path {
        KVector3 Start;
        KVector3 End;
        KEntity* RidingMover = nullptr;
    };
    void Trace(Path& path, KCollisionWatch& watch);
    void FindEarliest(const Path& path, KCollisionWatch& watch);
    bool Skips(KCollisionInterface* object, const Path& path, KCollisionWatch& watch);
    void Compact();

    // Slots of objects removed during a sweep are nulled and compacted after
    // it, so the walk's indices stay valid.
    KArray<KCollisionInterface*> Objects;
    KArray<KCollisionShape> Shapes;
    KCollisionWatch* Watches = nullptr;
    int Walking = 0;
    bool HasHoles = false;
};

// Opens a watch for the length of a scope.
class KCollisionWatchScope {
public:
    explicit KCollisionWatchScope(KCollisionWatch& watch) : Watch(watch)
    {
        KCollisionRegistry::Instance().OpenWatch(Watch);
    }
    ~KCollisionWatchScope()
    {
        if (KCollisionRegistry::Exists())
            KCollisionRegistry::Instance().CloseWatch(Watch);
    }
    KCollisionWatchScope(const KCollisionWatchScope&) = delete;
    KCollisionWatchScope& operator=(const KCollisionWatchScope&) = delete;

private:
    KCollisionWatch& Watch;
};
