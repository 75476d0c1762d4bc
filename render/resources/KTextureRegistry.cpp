/*
 * Keeps a map from name to reference-counted texture. Acquire and Add either create an entry with
 * one reference or add one to an existing entry, and Release gives one back. RegisterTarget wraps
 * a render target in the entry's texture and holds a reference of its own, marked by the
 * Registered flag, which UnregisterTarget returns. Both ways down end in Drop, which erases the
 * entry at zero.
 */
#include "render/resources/KTextureRegistry.h"

namespace {
std::unique_ptr<KTextureRegistry> g_Registry;
}

KTextureRegistry& KTextureRegistry::Instance()
{
    if (!g_Registry)
        g_Registry = std::make_unique<KTextureRegistry>();
    return *g_Registry;
}

bool KTextureRegistry::Exists() { return g_Registry != nullptr; }
void KTextureRegistry::Destroy() { g_Registry.reset(); }

KTexture* KTextureRegistry::Acquire(KNameId name, const char* file)
{
    if (!file)
        return nullptr;
    auto found = Entries.find(name);
    if (found != Entries.end()) {
        ++found->second.References;
        return found->second.Texture.get();
    }
    KEntry& entry = Entries[name];
    entry.Texture = KTexture::Load(name, file);
    entry.References = 1;
    return entry.Texture.get();
}

KTexture* KTextureRegistry::Add(KNameId name, std::unique_ptr<KTexture> texture)
{
    auto found = Entries.find(name);
    if (found != Entries.end()) {
        // A known name wins: the texture passed in is destroyed on return, and the caller must use
        // the returned pointer instead.
        ++found->second.References;
        return found->second.Texture.get();
    }
    if (!texture)
        return nullptr;
    KEntry& entry = Entries[name];
    entry.Texture = std::move(texture);
    entry.References = 1;
    return entry.Texture.get();
}

void KTextureRegistry::Release(KNameId name)
{
    auto found = Entries.find(name);
    if (found == Entries.end())
        return;
    // The registration's own reference is given back only by UnregisterTarget.
    if (found->second.References <= (found->second.Registered ? 1 : 0))
        return;
    Drop(found);
}

void KTextureRegistry::Drop(std::map<KNameId, KEntry>::iterator entry)
{
    // Erasing destroys the texture and invalidates the iterator, so callers must not touch the
    // entry afterwards.
    if (--entry->second.References <= 0)
        Entries.erase(entry);
}

KTexture* KTextureRegistry::Find(KNameId name) const
{
    auto found = Entries.find(name);
    return found == Entries.end() ? nullptr : found->second.Texture.get();
}

int32_t KTextureRegistry::GetReferenceCount(KNameId name) const
{
    auto found = Entries.find(name);
    return found == Entries.end() ? 0 : found->second.References;
}

void KTextureRegistry::RegisterTarget(KNameId name, KGpuTarget* target)
{
    if (name == KNullName() || !target)
        return;
    KEntry& entry = Entries[name];
    if (!entry.Texture)
        entry.Texture = std::make_unique<KTexture>(name);
    entry.Texture->WrapTarget(target);
    // Registering again while registered swaps the target but adds no second reference, since
    // UnregisterTarget gives back just one.
    if (!entry.Registered)
        ++entry.References;
    entry.Registered = true;
}

void KTextureRegistry::UnregisterTarget(KNameId name, const KGpuTarget* target)
{
    auto found = Entries.find(name);
    if (found == Entries.end() || !found->second.Registered || found->second.Texture->GetTarget() != target)
        return;
    // Clear comes before Drop because other holders may keep the texture alive, and it must not go
    // on leading to the departing target.
    found->second.Texture->Clear();
    found->second.Registered = false;
    Drop(found);
}

KGpuTarget* KTextureRegistry::FindTarget(KNameId name) const
{
    KTexture* texture = Find(name);
    return texture ? texture->GetTarget() : nullptr;
}

size_t KTextureRegistry::CountTargets() const
{
    size_t count = 0;
    for (const auto& [name, entry] : Entries)
        count += entry.Registered ? 1 : 0;
    return count;
}
