/*
 * Builds two triangles over clip space, -1 to 1 in x and y. The constructor subscribes and then
 * calls the size handler itself, so the first build and every rebuild take the same path. Without
 * an application nothing is built and both buffers stay null.
 */
#include "render/resources/KScreenQuad.h"

#include "core/KApplication.h"

KScreenQuad::KScreenQuad(float widthScale, float heightScale, bool useActualSize)
    : WidthScale(widthScale), HeightScale(heightScale), UseActualSize(useActualSize)
{
    KApplication* app = KApplication::Get();
    if (!app)
        return;
    app->AddDisplaySizeListener(this);
    OnVirtualSizeChanged(app->VirtualWidth, app->VirtualHeight);
}

KScreenQuad::~KScreenQuad()
{
    if (KApplication* app = KApplication::Peek())
        app->RemoveDisplaySizeListener(this);
}

void KScreenQuad::OnVirtualSizeChanged(int32_t width, int32_t height)
{
    StreamSet.reset();
    IndexBuffer.reset();
    KApplication* app = KApplication::Get();
    // The size passed in is the virtual one; here it only triggers the rebuild and the actual size
    // replaces it.
    if (UseActualSize && app) {
        width = app->ActualWidth;
        height = app->ActualHeight;
    }
    Build(int32_t(WidthScale * float(width)), int32_t(HeightScale * float(height)));
}

void KScreenQuad::Build(int32_t targetWidth, int32_t targetHeight)
{
    // A target 800 wide gives 1/1600 = 0.000625; a size of zero gives no shift instead of a
    // division by zero.
    Du = targetWidth > 0 ? 1.0f / (2.0f * float(targetWidth)) : 0.0f;
    Dv = targetHeight > 0 ? 1.0f / (2.0f * float(targetHeight)) : 0.0f;
    const float positions[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    // V runs against y: the bottom corners (y = -1) get 1 + Dv and the top ones Dv.
    const float uvs[8] = {Du, 1 + Dv, 1 + Du, 1 + Dv, 1 + Du, Dv, Du, Dv};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    KStreamDesc streams[2];
    streams[0] = {positions, 12, 0, false};
    streams[1] = {uvs, 8, 5, false};
    StreamSet = KStreamSet::Create(streams, 2, 4);
    IndexBuffer = KIndexBuffer::Create(6, indices);
}
