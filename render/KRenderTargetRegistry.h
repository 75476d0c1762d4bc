#pragma once
// Render targets by name: a pass or an effect asks for a target's texture by
// the name it was created under. A later registration under the same name
// replaces the earlier one; a reset re-registers every named target with its
// rebuilt texture, so a name always leads to the live one.
//
// This is the render-target part of the texture registry to come, which will
// take these names over.
#include "content/KNameTable.h"

#include <map>

class KGpuTarget;

class KRenderTargetRegistry {
public:
    static KRenderTargetRegistry& Instance();
    static void Destroy();

    void Register(KNameId name, KGpuTarget* target);
    // Removes the name only while it still leads to this target.
    void Unregister(KNameId name, const KGpuTarget* target);
    KGpuTarget* Find(KNameId name) const;
    size_t Count() const { return Targets.size(); }

private:
    std::map<KNameId, KGpuTarget*> Targets;
};
