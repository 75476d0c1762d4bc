#pragma once
// Render targets by name: a pass or an effect asks for a target's texture by
// the name it was created under. A later registration under the same name
// replaces the earlier one; a reset re-registers every named target with its
// rebuilt texture, so a name always leads to the live one.
//
// The names live in the texture registry (render/resources/KTextureRegistry.h), where
// each target is a texture that borrows its colour; this is the targets' view
// of it.
#include "content/KNameTable.h"

#include <cstddef>

class KGpuTarget;

class KRenderTargetRegistry {
public:
    static KRenderTargetRegistry& Instance();
    static void Destroy();

    void Register(KNameId name, KGpuTarget* target);
    // Removes the name only while it still leads to this target.
    void Unregister(KNameId name, const KGpuTarget* target);
    KGpuTarget* Find(KNameId name) const;
    // Names that lead to a render target.
    size_t Count() const;
};
