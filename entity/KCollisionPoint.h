#pragma once
// A sphere of a given radius around its spatial component's current
// position: the collision object of every game entity.
//
// To a mover that is a point too it shows one sphere of the two radii added;
// to any other mover, its own radius alone (the mover traced as a point).
// Without a transform interface it has no position and shows nothing.
#include "entity/KCollisionInstance.h"
#include "entity/KResponseMode.h"

class KCollisionPoint : public KCollisionInstance {
    KILN_TYPE_RECORD(KCollisionPoint, KCollisionInstance, KCollisionInterface, KRTTIBase)

    KCollisionPoint() = default;

    bool GetShapes(KArray<KCollisionShape>& shapes, KCollisionInterface* mover) override;
    bool IsEnabled(int) override { return true; }
    void SetHitCallback(HitCallback callback) override { OnHit = callback; }
    HitCallback GetHitCallback() const override { return OnHit; }
    void SetBlocksCallback(BlocksCallback callback) override { OnBlocks = callback; }
    BlocksCallback GetBlocksCallback() const override { return OnBlocks; }
    void SetThirdCallback(ThirdCallback callback) override { OnThird = callback; }
    ThirdCallback GetThirdCallback() const override { return OnThird; }
    void SetTransformInterface(KTransformInterface* transform) override { Transform = transform; }
    KTransformInterface* GetTransformInterface() const override { return Transform; }
    void SetResponseMode(int32_t mode) override { ResponseMode = mode; }
    int32_t GetResponseMode() const override { return ResponseMode; }

    HitCallback OnHit = nullptr;
    BlocksCallback OnBlocks = nullptr;
    ThirdCallback OnThird = nullptr;
    KTransformInterface* Transform = nullptr;
    int32_t ResponseMode = KResponseSlide;
    float Radius = 0.0f;
};
