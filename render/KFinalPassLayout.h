#pragma once
// Where the virtual backbuffer lands on the output: the screen rotation
// ("tate", quarter turns) and the letterbox or pillarbox viewport that keeps the
// picture's aspect ratio. Pure arithmetic, shared by the final pass and tests.
#include "math/KMatrix.h"

struct KViewportFractions {
    float X = 0.0f, Y = 0.0f, Width = 1.0f, Height = 1.0f;
};

// aspect: the fixed aspect ratio when > 0, else the virtual aspect.
KViewportFractions KComputeFinalViewport(float fixedAspectRatio, float virtualAspect, int tate, int actualWidth,
                                         int actualHeight);
// The row-vector rotation of the picture for Tate 0..3 (out of range: none).
KMatrix KTateMatrix(int tate);
