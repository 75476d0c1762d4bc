#pragma once
// A small game-style entity for the entity tests: KEntity, then KTickTarget
// (game step and frame), then KParamSource, built and torn down in the order
// game entities are. It writes its updates and its destruction to a shared log.
#include "base/KTickRegistry.h"
#include "entity/KCameraComponent.h"
#include "entity/KDeleteComponent.h"
#include "entity/KEntity.h"
#include "entity/KRenderableComponent.h"
#include "entity/KSpatialComponent.h"
#include "render/KParamSource.h"

#include <string>
#include <vector>

inline std::vector<std::string>& EntityLog()
{
    static std::vector<std::string> log;
    return log;
}

class Critter : public KEntity, public KTickTarget, public KParamSource {
    KILN_TYPE_RECORD(Critter, KEntity, KRTTIBase)

    static constexpr uint8_t kKinds = KTickGameStep | KTickFrame;

    explicit Critter(std::string name, bool deletable = true, KNameId group = KNullName())
        : KTickTarget(kKinds), Name(std::move(name)), Group(group)
    {
        Renderable = AddComponent<KRenderableComponent>();
        Spatial = AddComponent<KSpatialComponent>();
        Camera = AddComponent<KCameraComponent>();
        if (deletable)
            Deletion = AddComponent<KDeleteComponent>();
    }
    ~Critter() override
    {
        Renderable->DestroyInstances(Group);
        EntityLog().push_back(Name + ".destroyed");
    }

    void Update(float, int kind) override
    {
        EntityLog().push_back(Name + ".Update" + std::to_string(kind));
        if (kind == KTickGameStep && DieInStep && Deletion)
            Deletion->Marked = true;
    }
    void PostUpdate(float dt, int kind) override
    {
        if (kind == KTickGameStep)
            Spatial->Integrate(dt);
        else
            Spatial->Interpolate(0.5f);
    }

    std::string Name;
    KNameId Group;
    bool DieInStep = false;
    KRenderableComponent* Renderable = nullptr;
    KSpatialComponent* Spatial = nullptr;
    KCameraComponent* Camera = nullptr;
    KDeleteComponent* Deletion = nullptr;
};
