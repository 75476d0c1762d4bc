/*
 * Uploads parameter values to the active program of the renderer's current effect. Each Apply asks
 * CurrentEffect for that effect and the uniform's location, and numeric kinds skip the upload when
 * the location is negative. Textures go back through the effect instead, which binds them to units
 * by parameter name.
 */
#include "render/effects/KShaderParam.h"

#include "render/KRenderer.h"
#include "render/effects/KShader.h"

KShader* KShaderParam::CurrentEffect(int32_t& location) const
{
    location = -1;
    if (!KRenderer::Exists())
        return nullptr;
    KShader* effect = KRenderer::Instance().GetCurrentEffect();
    if (!effect)
        return nullptr;
    const int32_t program = effect->GetActiveProgram();
    // OwnLocations is indexed by the own shader's programs, so another effect's index would pick a
    // wrong entry; that case uses the other effect's cache.
    if (effect != &Shader || program < 0) {
        location = effect->UniformLocation(Uniform);
        return effect;
    }
    if (size_t(program) >= OwnLocations.size())
        OwnLocations.resize(size_t(program) + 1, -2);
    // A stored -1 means asked and not found, and is not asked again.
    if (OwnLocations[size_t(program)] == -2)
        OwnLocations[size_t(program)] = effect->UniformLocation(Uniform);
    location = OwnLocations[size_t(program)];
    return effect;
}

void KShaderParamInt::Apply() const
{
    int32_t location;
    if (CurrentEffect(location) && location >= 0)
        KRenderer::Instance().GetDevice()->SetUniformInt(location, Value);
}

void KShaderParamFloat::Apply() const
{
    int32_t location;
    if (CurrentEffect(location) && location >= 0)
        KRenderer::Instance().GetDevice()->SetUniformFloats(location, &Value, 1);
}

void KShaderParamVector::Apply() const
{
    int32_t location;
    if (CurrentEffect(location) && location >= 0)
        KRenderer::Instance().GetDevice()->SetUniformFloats(location, &Value.x, Components);
}

void KShaderParamMatrix::Apply() const
{
    int32_t location;
    if (CurrentEffect(location) && location >= 0)
        KRenderer::Instance().GetDevice()->SetUniformMatrix(location, Value.Data());
}

void KShaderParamTexture::Apply() const
{
    // The samplers got their units at load, so no location is needed here.
    int32_t unused;
    if (KShader* effect = CurrentEffect(unused))
        effect->BindTextureParam(Name, Value);
}
