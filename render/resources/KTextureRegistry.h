#pragma once
// The texture registry: every texture the effects read, by name.
//
// Rules it keeps:
// - One KTexture per name, reference counted. Acquire loads the file only
//   when the name is new; an acquire of a known name shares the texture
//   whatever file it names. The last release destroys it.
// - A render target is registered under its name as a texture that borrows
//   its colour. The registration holds one reference while it lasts, so the
//   name stays found for as long as the target lives, however releases and
//   acquires interleave. A reset unregisters and registers again; a texture
//   someone holds survives it and leads to the rebuilt target.
// - Unregistering a target removes it only while the name still leads to it.
//
// Main thread only; created on first use and destroyed with the renderer.
#include "render/resources/KTexture.h"

#include <map>
#include <memory>

class KTextureRegistry {
public:
    static KTextureRegistry& Instance();
    static bool Exists();
    static void Destroy();

    // Null for a null file name or a name never loaded.
    KTexture* Acquire(KNameId name, const char* file);
    // Enters a texture made elsewhere (levels in memory) with one reference;
    // a known name keeps its texture and gains a reference instead.
    KTexture* Add(KNameId name, std::unique_ptr<KTexture> texture);
    void Release(KNameId name);
    KTexture* Find(KNameId name) const;
    int32_t GetReferenceCount(KNameId name) const;
    size_t Count() const { return Entries.size(); }

    void RegisterTarget(KNameId name, KGpuTarget* target);
    void UnregisterTarget(KNameId name, const KGpuTarget* target);
    KGpuTarget* FindTarget(KNameId name) const;
    size_t CountTargets() const;

private:
    struct KEntry {
        std::unique_ptr<KTexture> Texture;
        int32_t References = 0;
        bool Registered = false; // a render target's registration holds one reference
    };
    void Drop(std::map<KNameId, KEntry>::iterator entry);

    std::map<KNameId, KEntry> Entries;
};
