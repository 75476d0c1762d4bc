/*
 * Forwards each call to the texture registry and holds no state of its own, so the singleton is
 * just something to call through. Removal, lookup and counting first check that the texture
 * registry exists; registration does not.
 */
#include "render/resources/KRenderTargetRegistry.h"

#include "render/resources/KTextureRegistry.h"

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

void KRenderTargetRegistry::Destroy()
{
    g_Registry.reset();
    // The names live there, so they cannot outlast this call.
    KTextureRegistry::Destroy();
}

void KRenderTargetRegistry::Register(KNameId name, KGpuTarget* target)
{
    KTextureRegistry::Instance().RegisterTarget(name, target);
}

void KRenderTargetRegistry::Unregister(KNameId name, const KGpuTarget* target)
{
    if (KTextureRegistry::Exists())
        KTextureRegistry::Instance().UnregisterTarget(name, target);
}

KGpuTarget* KRenderTargetRegistry::Find(KNameId name) const
{
    // With no texture registry no name can lead anywhere, so the answer is null.
    return KTextureRegistry::Exists() ? KTextureRegistry::Instance().FindTarget(name) : nullptr;
}

size_t KRenderTargetRegistry::Count() const
{
    return KTextureRegistry::Exists() ? KTextureRegistry::Instance().CountTargets() : 0;
}
