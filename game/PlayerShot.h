#pragma once
// A shot fired down the tube: a spinning quad that flies straight on through
// every Betafish it touches (each scores once, through the fish's hit
// callback) until it passes x = 5 or enters the inner cylinder, when it asks
// to be deleted after the step. A fish that moves into a shot bounces off it.
#include "base/KTickTarget.h"
#include "entity/KEntity.h"
#include "render/KParamSource.h"

class KCameraComponent;
class KCollisionComponent;
class KCollisionInterface;
class KDeleteComponent;
class KRenderableComponent;
class KSpatialComponent;

class PlayerShot : public KEntity, public KTickTarget, public KParamSource {
    KILN_TYPE_RECORD(PlayerShot, KEntity, KRTTIBase)

    PlayerShot();
    ~PlayerShot() override;

    void Update(float dt, int kind) override;
    void PostUpdate(float dt, int kind) override;
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;

    static bool BlocksFish(KCollisionInterface* mover);

    KRenderableComponent* Renderable = nullptr;
    KSpatialComponent* Spatial = nullptr;
    KCameraComponent* Camera = nullptr;
    KCollisionComponent* Collision = nullptr;
    KDeleteComponent* Deletion = nullptr;
};
