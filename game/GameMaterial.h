#pragma once
// The game's effect wrappers. Every visual of the game has its own material
// class (PostProcessMaterials.h, SceneMaterials.h, ScreenMaterials.h); this
// base gives them what they share: the textures a material acquires from the
// texture registry at construction and releases when it goes, the texture
// parameters it sets to those registry names, and the camera's values that
// the world effects read.
//
// Names are interned once, when a material is made; a fill compares
// KNameIds only. A parameter the material does not know goes to the
// delegate (none in the game), which answers false.
#include "render/effects/KMaterial.h"

#include <initializer_list>
#include <utility>
#include <vector>

// One texture a material holds: registry name and file ("Texture_Chrome",
// "Chrome.dds"), or a render target's registered name with no file.
struct GameTextureUse {
    const char* Parameter;
    const char* Registry;
    const char* File;
};

class GameMaterial : public KMaterial {
public:
    GameMaterial(const char* shaderName, const char* shaderFile, const char* technique,
                 std::initializer_list<GameTextureUse> textures);
    ~GameMaterial() override;

    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;

protected:
    // "nearPlaneDepth", "invNearFarPlaneDepth" and "camPos" from the
    // application's camera; answered true unset when there is no camera.
    static bool FillCameraParameter(KShaderParam& param);
    // Parameters this material lists as its own but leaves alone.
    void LeaveUnfilled(std::initializer_list<const char*> names);

private:
    std::vector<std::pair<KNameId, KNameId>> TextureParams; // parameter -> registry name
    std::vector<KNameId> AcquiredTextures;
    std::vector<KNameId> Unfilled;
};
