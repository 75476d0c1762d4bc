/*
 * Keeps one list of targets per kind and runs a pass over one list at a time, lowest priority
 * value first. Register and Unregister take a mask that may name several kinds, while Count and
 * RunPass take a single one. The lists hold plain pointers that the registry does not delete.
 */
#include "base/KTickRegistry.h"

#include <algorithm>

namespace {
KTickRegistry* g_Instance = nullptr;
const int kKinds[] = {KTickEngineFrame, KTickGameStep, KTickFrame};
} // namespace

KTickRegistry& KTickRegistry::Instance()
{
    if (!g_Instance)
        g_Instance = new KTickRegistry();
    return *g_Instance;
}

bool KTickRegistry::Exists() { return g_Instance != nullptr; }

void KTickRegistry::Destroy()
{
    delete g_Instance;
    g_Instance = nullptr;
}

KArray<KTickTarget*>* KTickRegistry::ListOf(int kind)
{
    switch (kind) {
    case KTickEngineFrame: return &EngineFrameTargets;
    case KTickGameStep: return &GameStepTargets;
    case KTickFrame: return &FrameTargets;
    default: return nullptr;
    }
}

const KArray<KTickTarget*>* KTickRegistry::ListOf(int kind) const
{
    return const_cast<KTickRegistry*>(this)->ListOf(kind);
}

void KTickRegistry::Register(uint8_t kindMask, KTickTarget* target)
{
    // Duplicates are not checked: a target registered twice is updated twice per pass and needs
    // two Unregister calls.
    for (int kind : kKinds)
        if (kindMask & kind)
            ListOf(kind)->Add(target);
}

void KTickRegistry::Unregister(uint8_t kindMask, KTickTarget* target)
{
    for (int kind : kKinds)
        if (kindMask & kind)
            ListOf(kind)->Remove(target);
}

int KTickRegistry::Count(int kind) const
{
    const KArray<KTickTarget*>* list = ListOf(kind);
    return list ? list->Count() : 0;
}

void KTickRegistry::RunPass(int kind, float dt)
{
    KArray<KTickTarget*>* list = ListOf(kind);
    if (!list)
        return;
    if (list->Count() >= 2)
        std::sort(list->begin(), list->end(),
                  [](KTickTarget* a, KTickTarget* b) { return a->GetPriority() < b->GetPriority(); });
    // Count is read again on each step, so a target registered during an Update is appended and
    // still runs in this pass, after the sorted ones.
    for (int i = 0; i < list->Count(); ++i)
        (*list)[i]->Update(dt, kind);
    for (int i = 0; i < list->Count(); ++i)
        (*list)[i]->PostUpdate(dt, kind);
}
