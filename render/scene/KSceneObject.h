#pragma once
// render/scene/: drawables that live in the world but are not entities.
//
// KSceneObject is a mesh with its own motion state: stepped every game step
// and interpolated every frame exactly like an entity's spatial component
// (entity/KMotionState.h), without collision or components. It answers the
// world and world-view-projection matrices of this frame and the previous one
// ("worldMat", "wvpMat", "oldwvpMat"), so effects can blur by motion.
//
// KParticleSystem (KParticleSystem.h) draws a list of point particles as
// camera-facing quads, 8192 to a batch, from dynamic streams refilled each
// draw.
//
// Rules: main thread only. A scene object ticks from construction to
// destruction (game step and frame, priority 0), whether or not it is in a
// group; it belongs to its creator, who gives it its stream set and index
// buffer like any render object. It is in at most one object group at a time,
// the one its group name names.
#include "base/KTickTarget.h"
#include "content/KNameTable.h"
#include "entity/KMotionState.h"
#include "render/resources/KRenderObject.h"

class KCamera;

class KSceneObject : public KRenderObject, public KTickTarget {
public:
    KSceneObject();
    ~KSceneObject() override;

    // Sets the material, moves to the group, then runs a tick of dt 0 for
    // both kinds so matrices and interpolated states agree before the first frame.
    virtual void Setup(KMaterial* material, KNameId groupName);
    virtual void SetMaterial(KMaterial* material) { Material = material; }
    // The camera drawn with: the application's.
    virtual KCamera* GetCamera();

    // Leaves the current group; a null name stops there and keeps the old name.
    void MoveToGroup(KNameId groupName);

    void Update(float, int) override {}
    void PostUpdate(float dt, int kind) override;
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;

    KMotionState Previous;
    KMotionState Current;
    KMotionState PreviousInterpolated;
    KMotionState Interpolated;
    KMatrix ViewProjection;
    KMatrix PreviousViewProjection;
    KNameId GroupName = KNullName();
};
