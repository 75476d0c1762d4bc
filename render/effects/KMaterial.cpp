#include "render/effects/KMaterial.h"

KMaterial::KMaterial(const char* shaderName, const char* shaderFile, const char* technique)
    : ShaderName(shaderName ? shaderName : "")
{
    Shader = KShaderRegistry::Instance().Acquire(ShaderName.c_str(), shaderFile);
    if (Shader && technique)
        DefaultTechnique = Shader->FindTechnique(KName(technique));
}

KMaterial::~KMaterial()
{
    if (Shader && KShaderRegistry::Exists())
        KShaderRegistry::Instance().Release(ShaderName.c_str());
}

void KMaterial::SetPassTechnique(const char* passName, const char* technique)
{
    KTechnique* found = Shader && technique ? Shader->FindTechnique(KName(technique)) : nullptr;
    if (found)
        PassTechniques[KName(passName)] = found;
}

KTechnique* KMaterial::GetTechniqueForPass(KNameId passName) const
{
    auto found = PassTechniques.find(passName);
    return found != PassTechniques.end() ? found->second : DefaultTechnique;
}
