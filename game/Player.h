#pragma once
// The player's ship: a small ball held at depth 0.03 just inside the tube's
// mouth, steered over the ring between the inner cylinder and the outer cone
// (radius 0.51 to 0.79), firing PlayerShots down the tube. It also holds the
// score and the shown score, which runs after it.
//
// One Player exists for the whole run (the application owns it, outside the
// entity list, so the return to the title keeps it) and it ticks even on the
// title screen, where its controller reads nothing. It ticks first of all
// entities (priority -1), so shots it fires and the camera it places are
// there for the others in the same step. Its frame tick drives the scene
// camera: the eye rides behind the ship, leans with its motion and shakes by
// its speed; it also places the two crosshairs.
#include "base/KTickTarget.h"
#include "entity/KEntity.h"
#include "math/KFractalNoise.h"
#include "math/KQuaternion.h"
#include "render/KParamSource.h"

class KCameraComponent;
class KCollisionComponent;
class KPlayerControllerComponent;
class KRenderableComponent;
class KSpatialComponent;

class Player : public KEntity, public KTickTarget, public KParamSource {
    KILN_TYPE_RECORD(Player, KEntity, KRTTIBase)

    static constexpr float Depth = 0.03f;
    static constexpr float MinRingRadius = 0.51f;
    static constexpr float MaxRingRadius = 0.79f;

    Player();
    ~Player() override;

    void Update(float dt, int kind) override;
    void PostUpdate(float dt, int kind) override;
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;

    // The shown score after a step of dt: a share 5 * dt of the way to the
    // score. Where that share is below the float's resolution (a gap of a few
    // points at millions) the step would round back to where it started and
    // the shown score would stop short of the score for good; it lands on the
    // score instead.
    static float ApproachScore(float shown, float score, float dt);

    KQuaternion TorusTilt;
    KQuaternion SphereRoll;
    KFractalNoise YawNoise;
    KFractalNoise PitchNoise;
    float Score = 0.0f;
    float ShownScore = 0.0f;
    float ShakeLevel = 0.0f;

    KRenderableComponent* Renderable = nullptr;
    KSpatialComponent* Spatial = nullptr;
    KCameraComponent* Camera = nullptr;
    KCollisionComponent* Collision = nullptr;
    KPlayerControllerComponent* Controller = nullptr;

private:
    void Steer();
    void Fire();
    void KeepInRing();
    void PlaceCamera(float dt);
    void PlaceCrosshairs();
};
