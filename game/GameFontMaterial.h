#pragma once
// The material of the game's own text (the score, the popups, the closing
// messages): a text space 768 units high whose width follows the virtual
// screen's aspect - 1836.52 at the game's 55:23 - wherever the window puts the
// virtual backbuffer. The game places its texts by fixed numbers in that
// space (the score at 20, 20; the messages centred on 918, 384), so they sit
// in the same place and size at every window size; in backbuffer pixels the
// messages would fall off a small window.
#include "render/text/KFontMaterial.h"

class GameFontMaterial : public KFontMaterial {
public:
    static constexpr float Height = 768.0f;

    GameFontMaterial() : KFontMaterial(Mapping::Virtual) {}

    // The text space's width at the current virtual aspect.
    static float Width();

    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
};
