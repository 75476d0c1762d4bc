#pragma once
// The materials of the post-process chain, in drawing order: the vignette
// over the colour buffer, the bloom made into the 1/16 buffer and laid back
// over the colour buffer (each with a paused technique for its "(Paused)"
// pass), the fade from black, the grain composite into the virtual
// backbuffer, and the game's final pass with its flash.
#include "game/GameMaterial.h"
#include "render/KFinalPassMaterial.h"

class PreProcessMaterial : public GameMaterial {
public:
    PreProcessMaterial();
};

class BloomMakeMaterial : public GameMaterial {
public:
    BloomMakeMaterial();
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
};

class BloomUseMaterial : public GameMaterial {
public:
    BloomUseMaterial();
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
};

// Opaque black when a game begins, clear five seconds later, eased both ends.
class FaderMaterial : public GameMaterial {
public:
    FaderMaterial();
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
    static float Intensity(float tickTime, float gameStartTime);
};

class PostProcessMaterial : public GameMaterial {
public:
    PostProcessMaterial();
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
};

class FlumeFinalPassMaterial : public KFinalPassMaterial {
public:
    FlumeFinalPassMaterial();
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
    // 1 while the flash is on and the game runs, on the up half of a 10 Hz
    // square wave of the game clock; 0 otherwise.
    static float Inversion(bool flashOn, bool paused, float gameTime);
    // The gentle flash: while it is on and the game runs, one smooth rise to
    // a full inversion and back over the flash's whole length on the game
    // clock, never faster than about half the picture's range a second.
    static float Fade(bool flashOn, bool paused, float tickTime);
};
