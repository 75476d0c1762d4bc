/*
 * Maps names to render targets through one instance made on first use; the map holds plain
 * pointers, so an owner must unregister a target before freeing it.
 */
#include "render/KRenderTargetRegistry.h"

#include <memory>

namespace {
std::unique_ptr<KRenderTargetRegistry> g_Registry;
}

KRenderTargetRegistry& KRenderTargetRegistry::Instance()
{
    if (!g_Registry)
        g_Registry = std::make_unique<KRenderTargetRegistry>();
    return *g_Registry;
}

void KRenderTargetRegistry::Destroy() { g_Registry.reset(); }

void KRenderTargetRegistry::Register(KNameId name, KGpuTarget* target)
{
    if (name == KNullName() || !target)
        return;
    Targets[name] = target;
}

void KRenderTargetRegistry::Unregister(KNameId name, const KGpuTarget* target)
{
    auto found = Targets.find(name);
    // The target is compared too, so releasing an old target cannot drop a newer one registered
    // under the same name.
    if (found != Targets.end() && found->second == target)
        Targets.erase(found);
}

KGpuTarget* KRenderTargetRegistry::Find(KNameId name) const
{
    auto found = Targets.find(name);
    return found == Targets.end() ? nullptr : found->second;
}
