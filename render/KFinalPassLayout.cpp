/*
 * Computes the bars that keep the picture's shape on the output, and the matrix for its quarter
 * turns; both functions are stateless.
 */
#include "render/KFinalPassLayout.h"

KViewportFractions KComputeFinalViewport(float fixedAspectRatio, float virtualAspect, int tate, int actualWidth,
                                         int actualHeight)
{
    KViewportFractions viewport;
    float a = fixedAspectRatio > 0.0f ? fixedAspectRatio : virtualAspect;
    // Written as a negation so that a NaN aspect is caught too.
    if (!(a > 0.0f) || actualWidth <= 0 || actualHeight <= 0)
        return viewport; // nothing sensible to keep: use the whole output
    // The picture on the output is the virtual backbuffer turned.
    float f = (tate & 1) ? 1.0f / a : a;
    float c = float(actualWidth);
    float d = float(actualHeight);
    // Output narrower than the picture: bars above and below. For 16:9 on 1280 x 1024, c / f is
    // 720, bar is 152 / 1024 = 0.148 and Height 0.703.
    if (c / d < f) {
        float bar = (d - c / f) * 0.5f / d;
        viewport.Y = bar;
        viewport.Height = 1.0f - 2.0f * bar;
    } else {
        float bar = (c - d * f) * 0.5f / c;
        viewport.X = bar;
        viewport.Width = 1.0f - 2.0f * bar;
    }
    return viewport;
}

KMatrix KTateMatrix(int tate)
{
    KMatrix m; // identity
    // With row vectors, turn 1 takes (1, 0) to (0, -1), turn 3 to (0, 1).
    switch (tate) {
    case 1:
        m.m[0][0] = 0.0f; m.m[0][1] = -1.0f;
        m.m[1][0] = 1.0f; m.m[1][1] = 0.0f;
        break;
    case 2:
        m.m[0][0] = -1.0f;
        m.m[1][1] = -1.0f;
        break;
    case 3:
        m.m[0][0] = 0.0f; m.m[0][1] = 1.0f;
        m.m[1][0] = -1.0f; m.m[1][1] = 0.0f;
        break;
    default:
        break;
    }
    return m;
}
