#pragma once
// The tick registry keeps one list of tick targets per kind and runs a pass
// over one list: sort by ascending priority (unstable: equal priorities may
// swap), Update on every target, then PostUpdate on every target.
//
// Targets may be created or destroyed by the calls a pass makes. The pass walks
// by index and re-reads the list at every step, so a target appended during the
// pass is reached in the same pass and nothing holds the list's storage.
#include "base/KArray.h"
#include "base/KTickTarget.h"

class KTickRegistry {
public:
    static KTickRegistry& Instance();
    static bool Exists();
    static void Destroy();

    // Appends the target to every list whose bit is in the mask (no duplicate check).
    void Register(uint8_t kindMask, KTickTarget* target);
    // Removes the first occurrence from every list named in the mask, keeping order.
    void Unregister(uint8_t kindMask, KTickTarget* target);
    void RunPass(int kind, float dt);
    int Count(int kind) const;

private:
    KArray<KTickTarget*>* ListOf(int kind);
    const KArray<KTickTarget*>* ListOf(int kind) const;

    KArray<KTickTarget*> EngineFrameTargets;
    KArray<KTickTarget*> GameStepTargets;
    KArray<KTickTarget*> FrameTargets;
};
