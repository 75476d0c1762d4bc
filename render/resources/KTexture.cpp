/*
 * Holds either an owned GPU texture or a borrowed target, never both, because creating and
 * wrapping each start with Clear. Bind chooses between them by whether a target is set.
 */
#include "render/resources/KTexture.h"

#include "render/KRenderer.h"

bool KTexture::CreateFromLevels(KGpuTextureFormat format, int32_t width, int32_t height, bool cube,
                                const KGpuTextureLevel* levels, int32_t levelCount, bool generateMipmaps)
{
    Clear();
    KGpuDevice* device = KRenderer::Exists() ? KRenderer::Instance().GetDevice() : nullptr;
    if (!device)
        return false;
    Texture = device->CreateTexture(format, width, height, cube, levels, levelCount, generateMipmaps);
    // A refused cube texture must not go on reporting itself as a cube.
    Cube = Texture && cube;
    return Texture != nullptr;
}

void KTexture::WrapTarget(KGpuTarget* target)
{
    Clear();
    // A plain pointer, so the target must stay alive until this texture is cleared or wraps
    // another.
    Target = target;
    NotOwned = true;
}

void KTexture::Clear()
{
    Texture.reset();
    Target = nullptr;
    NotOwned = false;
    Cube = false;
}

void KTexture::Bind(KGpuDevice& device, int32_t unit, const KGpuSampler& sampler) const
{
    if (Target)
        device.BindTargetTexture(unit, Target, sampler);
    else
        device.BindTexture(unit, Texture.get(), sampler);
}
