#pragma once
// KMaterial: the effect wrapper. A concrete material acquires its shader (and
// the textures it needs) at construction, names the technique to use, with
// optional per-pass overrides, and answers the renderer's requests to fill the
// parameters it knows; any other parameter goes to its delegate.
#include "render/KParamSource.h"
#include "render/effects/KShader.h"

#include <map>
#include <string>

class KMaterial : public KParamSource {
public:
    // Acquires the shader by registry name and file and finds the default
    // technique; a technique the effect lacks leaves no default.
    KMaterial(const char* shaderName, const char* shaderFile, const char* technique);
    ~KMaterial() override;
    KMaterial(const KMaterial&) = delete;
    KMaterial& operator=(const KMaterial&) = delete;

    // The technique used when drawing in that pass; found ones replace earlier overrides.
    void SetPassTechnique(const char* passName, const char* technique);
    // The pass's own technique, else the default one; null when there is neither.
    KTechnique* GetTechniqueForPass(KNameId passName) const;
    KShader* GetShader() const { return Shader; }
    KTechnique* GetDefaultTechnique() const { return DefaultTechnique; }

private:
    std::string ShaderName;
    KShader* Shader = nullptr;
    KTechnique* DefaultTechnique = nullptr;
    std::map<KNameId, KTechnique*> PassTechniques;
};
