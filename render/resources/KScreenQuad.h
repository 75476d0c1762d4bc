#pragma once
// KScreenQuad: a rectangle over the whole target, for post-processing and
// the final pass. Its texture coordinates are shifted by half a texel of the
// target (du = 1/(2 tw), dv = 1/(2 th)) so that each pixel samples the centre
// of its texel under the engine's pixel-centre convention. It listens to the
// display sizes and rebuilds itself at every change.
#include "core/window/KDisplaySizes.h"
#include "render/resources/KRenderObject.h"

class KScreenQuad : public KRenderObject, public KDisplaySizeListener {
public:
    KScreenQuad() : KScreenQuad(1.0f, 1.0f, false) {}
    // The target is scale x the virtual size, or the actual size with useActualSize.
    KScreenQuad(float widthScale, float heightScale, bool useActualSize);
    ~KScreenQuad() override;

    void OnVirtualSizeChanged(int32_t width, int32_t height) override;

    float GetDu() const { return Du; }
    float GetDv() const { return Dv; }

private:
    void Build(int32_t width, int32_t height);

    float WidthScale = 1.0f;
    float HeightScale = 1.0f;
    bool UseActualSize = false;
    float Du = 0.0f;
    float Dv = 0.0f;
};
