#pragma once
// KRenderTarget: a render target that follows the virtual backbuffer's size.
//
// Its size is the virtual size times its scales, truncated. It listens to the
// display sizes; a new virtual size only changes the descriptor, and the next
// device reset rebuilds the target at that size. Always A8R8G8B8 without a
// depth buffer of its own; its texture is registered under its name.
#include "core/window/KDisplaySizes.h"
#include "render/resources/KRenderTargetDesc.h"

class KRenderTarget : public KDisplaySizeListener {
public:
    KRenderTarget(const char* name, bool autoMipmaps);
    KRenderTarget(float widthScale, float heightScale, const char* name);
    ~KRenderTarget() override;
    KRenderTarget(const KRenderTarget&) = delete;
    KRenderTarget& operator=(const KRenderTarget&) = delete;

    void OnVirtualSizeChanged(int32_t width, int32_t height) override;

    KRenderTargetDesc& GetDesc() { return Desc; }
    const KRenderTargetDesc& GetDesc() const { return Desc; }

private:
    void Create(const char* name);

    KRenderTargetDesc Desc;
    float WidthScale = 1.0f;
    float HeightScale = 1.0f;
};
