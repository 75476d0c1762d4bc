#pragma once
// The materials of the pictures laid flat on the screen: the toasty cameo,
// the sweeping meta banner and the title. Each places its quad (-1..1 in x
// and y) itself through "wvpMat", in row-vector order: scale, then move.
#include "game/GameMaterial.h"
#include "math/KMatrix.h"

class ToastyMaterial : public GameMaterial {
public:
    ToastyMaterial();
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
    // A third of the screen high in the bottom-left corner; offset slides it
    // up and down by its own height.
    static KMatrix Placement(float aspect, float offset);
};

class MetaMaterial : public GameMaterial {
public:
    MetaMaterial();
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
    // A quarter-height banner sweeping right to left every 1.25 s.
    static KMatrix Placement(float aspect, float tickTime);
};

class TitleMaterial : public GameMaterial {
public:
    TitleMaterial();
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
    // The upper middle of the screen, moved across by the menus' slide.
    static KMatrix Placement(float aspect, float slide);
};
