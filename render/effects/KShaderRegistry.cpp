/*
 * Shares shaders by name: the first Acquire creates and loads one, later ones add a reference, and
 * the Release that drops the count to zero destroys it. Callers get plain pointers, valid only
 * while they hold their reference. The registry itself is made on first use and lasts until
 * Destroy.
 */
#include "render/effects/KShader.h"

#include "render/KRenderer.h"

namespace {
KShaderRegistry* g_Instance = nullptr;
} // namespace

KShaderRegistry& KShaderRegistry::Instance()
{
    if (!g_Instance)
        g_Instance = new KShaderRegistry();
    return *g_Instance;
}

bool KShaderRegistry::Exists() { return g_Instance != nullptr; }

void KShaderRegistry::Destroy()
{
    delete g_Instance;
    g_Instance = nullptr;
}

KShaderRegistry::~KShaderRegistry() = default;

KShader* KShaderRegistry::Acquire(const char* name, const char* file)
{
    if (!file)
        return nullptr;
    KNameId id = KName(name);
    auto found = Shaders.find(id);
    // For a name already registered the file argument is ignored, and a shader whose load failed
    // is not tried again.
    if (found != Shaders.end()) {
        ++found->second.References;
        return found->second.Shader.get();
    }
    Entry& entry = Shaders[id];
    entry.Shader = std::make_unique<KShader>(id);
    entry.References = 1;
    entry.Shader->Load(file);
    return entry.Shader.get();
}

void KShaderRegistry::Release(const char* name)
{
    auto found = Shaders.find(KName(name));
    if (found == Shaders.end())
        return;
    if (--found->second.References <= 0)
        Shaders.erase(found);
}

KShader* KShaderRegistry::Find(KNameId name) const
{
    auto found = Shaders.find(name);
    return found == Shaders.end() ? nullptr : found->second.Shader.get();
}

int32_t KShaderRegistry::GetReferenceCount(KNameId name) const
{
    auto found = Shaders.find(name);
    return found == Shaders.end() ? 0 : found->second.References;
}

void KShaderRegistry::ResetAllParameters()
{
    if (!KRenderer::Exists())
        return;
    KRenderer& renderer = KRenderer::Instance();
    for (auto& [name, entry] : Shaders) {
        // Apply acts on the renderer's current effect, so each shader has to be made current
        // before its parameters are applied.
        renderer.SetCurrentEffect(entry.Shader.get());
        entry.Shader->ForEachParam([](KShaderParam& param) {
            param.Reset();
            param.Apply();
        });
    }
    renderer.SetCurrentEffect(nullptr);
}

void KShaderRegistry::ReleaseAllDeviceObjects()
{
    for (auto& [name, entry] : Shaders)
        entry.Shader->ReleaseDeviceObjects();
}
