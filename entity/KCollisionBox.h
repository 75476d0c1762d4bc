#pragma once
// An upright box around its spatial component's current position, solid from
// outside: to a mover it shows four wall segments (counter-clockwise, so they
// face out) grown by the mover's radius when the mover is a point. Corners
// are not rounded, so a grown box is a little larger there than a true
// Minkowski sum; movers slide along its faces.
#include "entity/KCollisionInstance.h"
#include "entity/KResponseMode.h"

class KCollisionBox : public KCollisionInstance {
    KILN_TYPE_RECORD(KCollisionBox, KCollisionInstance, KCollisionInterface, KRTTIBase)

    KCollisionBox() = default;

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
    // Half the box's size along x and y.
    float HalfWidth = 0.0f;
    float HalfHeight = 0.0f;
};
