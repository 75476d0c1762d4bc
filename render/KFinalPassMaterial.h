#pragma once
// The engine's final pass material: draws the virtual backbuffer onto the
// device backbuffer, turned by the screen rotation ("tateMat").
#include "render/effects/KMaterial.h"

class KFinalPassMaterial : public KMaterial {
public:
    KFinalPassMaterial();
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;

protected:
    KFinalPassMaterial(const char* shaderName, const char* shaderFile);
};
