#pragma once
// The cameras the engine and the game create: a KCamera that follows the
// virtual backbuffer's aspect. It listens to the application's display sizes
// from construction to destruction; the new aspect takes effect at the next
// UpdateMatrices.
#include "core/window/KDisplaySizes.h"
#include "entity/KCamera.h"

class KSceneCamera : public KCamera, public KDisplaySizeListener {
public:
    // Field of view in degrees. The matrices are built at once.
    KSceneCamera(float fovDegrees, float aspect, float nearZ, float farZ);
    ~KSceneCamera() override;
    KSceneCamera(const KSceneCamera&) = delete;
    KSceneCamera& operator=(const KSceneCamera&) = delete;

    void OnVirtualSizeChanged(int32_t width, int32_t height) override;
};
