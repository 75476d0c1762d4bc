/*
 * Pushes shader parameter values to the graphics device for the effect the renderer is currently
 * using. Each Apply asks CurrentEffect for the effect and uniform location, then uploads only when
 * both exist, so without a renderer, an effect or a matching uniform it does nothing. Textures go
 * to the effect by name instead.
 */
#include "render/KShaderParam.h"

#include "render/KRenderer.h"
#include "render/KShader.h"

KShader* KShaderParam::CurrentEffect(int32_t& location) const
{
    location = -1;
    if (!KRenderer::Exists())
        return nullptr;
    KShader* effect = KRenderer::Instance().GetCurrentEffect();
    if (effect)
        location = effect->UniformLocation(Uniform);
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
    // Reads Components consecutive floats starting at x, so Components must not exceed the floats
    // Value holds.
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
    int32_t unused;
    if (KShader* effect = CurrentEffect(unused))
        effect->BindTextureParam(Name, Value);
}
