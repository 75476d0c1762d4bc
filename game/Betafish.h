#pragma once
// The game's enemy: a chrome ring around a striped ball that comes down the
// tube at one unit a second, brakes near the mouth, stops at x = 0.5 and
// circles the tube's axis at a speed that wanders quasi-periodically. A shot
// that touches it scores, bursts it into debris and sends it back to x = 10;
// fish are never deleted in play, only by the return to the title.
//
// It keeps to its ring: after each step its distance from the axis is put
// back to 0.5 + 0.3 * ring parameter, so circling never drifts outward.
#include "base/KTickTarget.h"
#include "entity/KEntity.h"
#include "math/KQuaternion.h"
#include "render/KParamSource.h"

class KCameraComponent;
class KCollisionComponent;
class KCollisionInterface;
class KCollisionPoint;
class KRenderableComponent;
class KSpatialComponent;
struct KCollisionContact;

class Betafish : public KEntity, public KTickTarget, public KParamSource {
    KILN_TYPE_RECORD(Betafish, KEntity, KRTTIBase)

    Betafish();
    ~Betafish() override;

    void Update(float dt, int kind) override;
    void PostUpdate(float dt, int kind) override;
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;

    // The angular speed of every fish at game clock t.
    static float CirclingRate(float t);
    // Run on a fish a mover ran into. When the mover is a PlayerShot: scores,
    // shows "+10000", bursts the fish into debris, sends it back up the tube
    // and plays the two sounds; any other mover changes nothing.
    static bool OnHit(KCollisionInterface* mover, const KCollisionContact& contact);

    KQuaternion TorusTilt;
    KQuaternion SphereRoll;
    float RingParameter = 0.5f;

    KRenderableComponent* Renderable = nullptr;
    KSpatialComponent* Spatial = nullptr;
    KCameraComponent* Camera = nullptr;
    KCollisionComponent* Collision = nullptr;

private:
    void KeepToRing();
    void Burst();
};
