#pragma once
// PictureQuad: a square from -1 to 1 in x and y with its picture upright
// (texture v = 0 at the top), for the crosshairs, the toasty cameo, the meta
// banner and the title. The screen pictures are placed by their materials;
// a crosshair is placed in the world: "wvpMat" is its scale and position
// followed by the camera's view and projection.
#include "math/KVector3.h"
#include "render/resources/KRenderObject.h"

class PictureQuad : public KRenderObject {
public:
    PictureQuad();

    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;

    KVector3 Position{0.0f, 0.0f, 0.0f};
    float Scale = 1.0f;
};
