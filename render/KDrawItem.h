#pragma once
// A draw item: what a render group lists. The ordinary item (KRenderObject)
// draws itself; a KRenderInstance is one copy of a shared renderable that
// draws it with its own instance-scope parameters.
#include "render/KParamSource.h"

class KMaterial;
class KRenderInstance;
class KRenderer;

class KDrawItem : public KParamSource {
public:
    virtual KMaterial* GetMaterial() = 0;
    virtual KRenderInstance* GetInstance() { return nullptr; }
    // The object that draws: the item itself for an ordinary item.
    virtual KDrawItem* GetRenderable() { return this; }
    virtual void Draw(KRenderer& renderer, KRenderInstance* instance) = 0;

    bool Enabled = true;
    // Instances sharing this item as their renderable.
    int ReferenceCount = 0;
};
