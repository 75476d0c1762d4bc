/*
 * Keeps one counted reference on a registry shader for the material's lifetime and resolves
 * technique names to pointers up front, so choosing one for a pass is a single map lookup. Those
 * pointers belong to the shader and are good only while that reference is held.
 */
#include "render/effects/KMaterial.h"

#include "console/KConsole.h"

// A loaded effect without the technique asked for (a mod's effect with it
// renamed) draws nothing; the line says why a picture is missing.
KMaterial::KMaterial(const char* shaderName, const char* shaderFile, const char* technique)
    : ShaderName(shaderName ? shaderName : "")
{
    Shader = KShaderRegistry::Instance().Acquire(ShaderName.c_str(), shaderFile);
    if (Shader && technique)
        DefaultTechnique = Shader->FindTechnique(KName(technique));
    if (Shader && Shader->HasEffect() && technique && !DefaultTechnique)
        KConsole::Print("Effect \"%s\" has no technique \"%s\": what uses \"%s\" is not drawn",
                        shaderFile ? shaderFile : "", technique, ShaderName.c_str());
}

KMaterial::~KMaterial()
{
    // Checking Exists first keeps Instance() from creating a new registry when the old one has
    // already been destroyed.
    if (Shader && KShaderRegistry::Exists())
        KShaderRegistry::Instance().Release(ShaderName.c_str());
}

void KMaterial::SetPassTechnique(const char* passName, const char* technique)
{
    KTechnique* found = Shader && technique ? Shader->FindTechnique(KName(technique)) : nullptr;
    // Storing a null would hide the default technique for that pass.
    if (found)
        PassTechniques[KName(passName)] = found;
}

KTechnique* KMaterial::GetTechniqueForPass(KNameId passName) const
{
    auto found = PassTechniques.find(passName);
    return found != PassTechniques.end() ? found->second : DefaultTechnique;
}
