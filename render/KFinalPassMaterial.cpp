/*
 * Answers two parameters of the final pass itself, the backbuffer texture and the rotation matrix,
 * and leaves the rest to KMaterial.
 */
#include "render/KFinalPassMaterial.h"

#include "core/KApplication.h"
#include "render/KFinalPassLayout.h"

KFinalPassMaterial::KFinalPassMaterial() : KFinalPassMaterial("__Final_Pass Shader", "__KILN_Final_pass.fxo") {}

KFinalPassMaterial::KFinalPassMaterial(const char* shaderName, const char* shaderFile)
    : KMaterial(shaderName, shaderFile, "FinalPassTechnique")
{
}

bool KFinalPassMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName backbuffer("VirtualBackbuffer"), tate("tateMat"), texture("__KILN_Virtual_Backbuffer");
    if (param.GetName() == backbuffer) {
        param.SetTexture(texture);
        return true;
    }
    if (param.GetName() == tate) {
        // Tate is read at each fill, so a changed rotation shows at the next one; without an
        // application there is no turn.
        KApplication* app = KApplication::Peek();
        param.SetMatrix(KTateMatrix(app ? app->Tate : 0));
        return true;
    }
    return KMaterial::FillParameter(param, passName, caller);
}
