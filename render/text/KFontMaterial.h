#pragma once
// The material of text and glyphs: maps the layout's units to the screen.
//   Screen:          interface units, centred between the side bars
//   ScreenNoOffset:  interface units from the virtual backbuffer's corner
//   Virtual:         virtual-backbuffer pixels
// Glyph sets use the glyph effect with the screen mapping.
#include "render/effects/KMaterial.h"

class KFontMaterial : public KMaterial {
public:
    enum class Mapping { Screen, ScreenNoOffset, Virtual };

    explicit KFontMaterial(Mapping mapping);
    static std::unique_ptr<KFontMaterial> CreateGlyph();

    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;

private:
    KFontMaterial(const char* shaderName, const char* shaderFile, Mapping mapping);
    Mapping Map;
};

// The console backdrop's material: a rectangle from the top of the virtual backbuffer.
class KBackdropMaterial : public KMaterial {
public:
    KBackdropMaterial();
    bool FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller) override;
};
