/*
 * Builds a square from two triangles and answers "wvpMat" from its own placement and the
 * application's camera; other parameters go to the engine's render object.
 */
#include "game/PictureQuad.h"

#include "core/KApplication.h"
#include "entity/KCamera.h"
#include "render/effects/KShaderParam.h"
#include "render/resources/KMesh.h"

PictureQuad::PictureQuad()
{
    KMeshData mesh;
    mesh.VertexCount = 4;
    mesh.AddStream(KUsagePosition, std::vector<KVector3>{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    mesh.AddStream(KUsageTexCoord0, std::vector<float>{0, 1, 1, 1, 1, 0, 0, 0});
    mesh.Indices = {0, 1, 2, 0, 2, 3};
    KMesh::Fill(*this, mesh);
}

bool PictureQuad::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName wvp("wvpMat");
    if (param.GetName() != wvp)
        return KRenderObject::FillParameter(param, passName, caller);
    KApplication* app = KApplication::Peek();
    KCamera* camera = app ? app->GetCamera() : nullptr;
    if (!camera)
        return true;
    // The player marks the camera dirty when it moves it, so the matrices are refreshed before
    // they are read.
    camera->UpdateMatrices();
    KMatrix scaling, translation, world, viewProjection, result;
    KMatrixScaling(scaling, {Scale, Scale, Scale});
    KMatrixTranslation(translation, Position);
    // Scaling comes first so that it leaves Position alone: at Scale 0.03 the corner (1, 1, 0)
    // lands at Position + (0.03, 0.03, 0).
    KMatrixMultiply(world, scaling, translation);
    KMatrixMultiply(viewProjection, camera->View, camera->Projection);
    param.SetMatrix(KMatrixMultiply(result, world, viewProjection));
    return true;
}
