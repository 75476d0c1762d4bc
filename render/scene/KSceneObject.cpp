/*
 * Gives a mesh its own motion and answers the matrix parameters its effect asks for. PostUpdate
 * steps the motion states on game steps; on frames it refreshes the view-projection pair and
 * blends the states into the interpolated pair. FillParameter then combines those cached results,
 * so what is drawn is as of the last frame tick.
 */
#include "render/scene/KSceneObject.h"

#include "core/KApplication.h"
#include "entity/KCamera.h"
#include "render/effects/KShaderParam.h"
#include "render/scene/KGroupMove.h"

KSceneObject::KSceneObject() : KTickTarget(KTickGameStep | KTickFrame) {}

KSceneObject::~KSceneObject() { KLeaveGroup(*this, GroupName); }

void KSceneObject::Setup(KMaterial* material, KNameId groupName)
{
    SetMaterial(material);
    MoveToGroup(groupName);
    Update(0.0f, KTickGameStep | KTickFrame);
    PostUpdate(0.0f, KTickGameStep | KTickFrame);
}

KCamera* KSceneObject::GetCamera()
{
    KApplication* app = KApplication::Get();
    return app ? app->GetCamera() : nullptr;
}

void KSceneObject::MoveToGroup(KNameId groupName) { KMoveToGroup(*this, GroupName, groupName); }

void KSceneObject::PostUpdate(float dt, int kind)
{
    // The kinds are bits and one call may carry both, as in Setup; the step then runs first so the
    // blend sees its result.
    if (kind & KTickGameStep)
        KStepMotion(Previous, Current, dt);
    if (!(kind & KTickFrame))
        return;
    if (KCamera* camera = GetCamera()) {
        // The old product must be saved before it is overwritten, since "oldwvpMat" pairs it with
        // the previous interpolated state.
        PreviousViewProjection = ViewProjection;
        camera->UpdateMatrices();
        KMatrixMultiply(ViewProjection, camera->View, camera->Projection);
    }
    // Without an application (tools, tests) the state drawn is the newest.
    KApplication* app = KApplication::Get();
    KBlendMotion(Previous, Current, app ? app->TickAlpha : 1.0f, PreviousInterpolated, Interpolated);
}

bool KSceneObject::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName wvp("wvpMat"), oldWvp("oldwvpMat"), world("worldMat");
    const KNameId name = param.GetName();
    KMatrix matrix;
    if (name == wvp) {
        param.SetMatrix(KMatrixMultiplyInPlace(KWorldMatrix(matrix, Interpolated), ViewProjection));
        return true;
    }
    if (name == oldWvp) {
        param.SetMatrix(KMatrixMultiplyInPlace(KWorldMatrix(matrix, PreviousInterpolated), PreviousViewProjection));
        return true;
    }
    if (name == world) {
        // Without a camera the parameter keeps its value but still counts as answered.
        if (GetCamera())
            param.SetMatrix(KWorldMatrix(matrix, Interpolated));
        return true;
    }
    return KRenderObject::FillParameter(param, passName, caller);
}
