#pragma once
// The materials of what is drawn in the world: the two tubes, the sky, the
// debug object, the chrome rings, rollers and shots of the entities, the
// particles and the crosshairs. The drawing objects and entities fill the
// matrices ("wvpMat", "worldMat") and the entities' colours themselves.
#include "game/GameMaterial.h"

// The inner tube ("innerflume.fxo") or the outer one ("OuterFlume.fxo"):
// stripes scrolled by the game's scroll phase ("TexPan").
class FlumeMaterial : public GameMaterial {
public:
    enum class Tube { Inner, Outer };
    explicit FlumeMaterial(Tube tube);
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
};

class SkyBoxMaterial : public GameMaterial {
public:
    SkyBoxMaterial();
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
};

class DebugMaterial : public GameMaterial {
public:
    DebugMaterial();
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
};

class ChromeMaterial : public GameMaterial {
public:
    ChromeMaterial();
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
};

class RollerMaterial : public GameMaterial {
public:
    RollerMaterial();
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
};

class ShotMaterial : public GameMaterial {
public:
    ShotMaterial();
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
};

class ParticleMaterial : public GameMaterial {
public:
    ParticleMaterial();
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
};

class CrosshairMaterial : public GameMaterial {
public:
    CrosshairMaterial();
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
};
