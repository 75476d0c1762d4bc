/*
 * Both constructors end in Create, which subscribes to size changes, fills the descriptor and has
 * the renderer build from it; the destructor undoes both steps. The descriptor holds a unique_ptr
 * and cannot be copied, so the renderer works on this object's own Desc.
 */
#include "render/resources/KRenderTarget.h"

#include "core/KApplication.h"
#include "render/KRenderer.h"

namespace {

int32_t Scaled(float scale, int32_t size)
{
    float value = scale * float(size);
    // Never below 1, so a target always has a pixel: 0.5 of 1025 gives 512, while 0.25 of 2 is 0.5
    // and gives 1.
    return value >= 1.0f ? int32_t(value) : 1;
}

} // namespace

KRenderTarget::KRenderTarget(const char* name, bool autoMipmaps)
{
    Desc.AutoMipmaps = autoMipmaps;
    Create(name);
}

KRenderTarget::KRenderTarget(float widthScale, float heightScale, const char* name)
    : WidthScale(widthScale), HeightScale(heightScale)
{
    Create(name);
}

void KRenderTarget::Create(const char* name)
{
    KApplication* app = KApplication::Get();
    // Without an application the scales apply to a 1 x 1 size, and no later size change arrives.
    int32_t virtualWidth = app ? app->VirtualWidth : 1;
    int32_t virtualHeight = app ? app->VirtualHeight : 1;
    if (app)
        app->AddDisplaySizeListener(this);
    Desc.Width = Scaled(WidthScale, virtualWidth);
    Desc.Height = Scaled(HeightScale, virtualHeight);
    Desc.FormatKind = KFormatA8R8G8B8;
    Desc.HasDepth = false;
    KRenderer::Instance().CreateRenderTarget(Desc, false, name ? KName(name) : KNullName());
}

KRenderTarget::~KRenderTarget()
{
    if (KApplication* app = KApplication::Peek())
        app->RemoveDisplaySizeListener(this);
    if (KRenderer::Exists())
        KRenderer::Instance().ReleaseRenderTarget(Desc, false);
}

void KRenderTarget::OnVirtualSizeChanged(int32_t width, int32_t height)
{
    Desc.Width = Scaled(WidthScale, width);
    Desc.Height = Scaled(HeightScale, height);
}
