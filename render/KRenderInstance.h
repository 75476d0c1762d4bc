#pragma once
// One copy of a shared renderable (a swarm of enemies sharing one mesh). The
// renderable draws it; the instance supplies the instance-scope parameters,
// usually through its delegate, the owning entity.
#include "render/KDrawItem.h"

class KRenderInstance : public KDrawItem {
public:
    explicit KRenderInstance(KDrawItem* renderable);
    ~KRenderInstance() override;
    KRenderInstance(const KRenderInstance&) = delete;
    KRenderInstance& operator=(const KRenderInstance&) = delete;

    KMaterial* GetMaterial() override;
    KRenderInstance* GetInstance() override { return this; }
    KDrawItem* GetRenderable() override { return Renderable; }
    void Draw(KRenderer&, KRenderInstance*) override {}

    KMaterial* MaterialOverride = nullptr;
    bool Visible = true;

private:
    KDrawItem* Renderable;
};
