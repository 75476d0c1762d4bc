/*
 * Subscribes the camera to display size changes for its lifetime and turns each new size into an
 * aspect ratio.
 */
#include "entity/KSceneCamera.h"

#include "core/KApplication.h"

KSceneCamera::KSceneCamera(float fovDegrees, float aspect, float nearZ, float farZ)
    : KCamera(fovDegrees, aspect, nearZ, farZ)
{
    UpdateMatrices();
    if (KApplication* application = KApplication::Peek())
        application->AddDisplaySizeListener(this);
}

KSceneCamera::~KSceneCamera()
{
    if (KApplication* application = KApplication::Peek())
        application->RemoveDisplaySizeListener(this);
}

void KSceneCamera::OnVirtualSizeChanged(int32_t width, int32_t height)
{
    // The casts prevent integer division: 1920 by 1080 gives about 1.78, not 1.
    Aspect = float(width) / float(height);
    Dirty = true;
}
