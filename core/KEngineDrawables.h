#pragma once
// What the application draws for the engine itself: the three fonts, the
// controller glyph set, the console backdrop, the virtual backbuffer and the
// final pass's quad, with their materials. Owned by the application from
// StartSession to EndSession; members are destroyed in reverse order, so the
// materials outlive the objects that draw with them.
#include "render/text/KBackdrop.h"
#include "render/text/KFont.h"
#include "render/text/KFontMaterial.h"
#include "render/text/KGlyphSet.h"
#include "render/resources/KRenderTarget.h"
#include "render/resources/KScreenQuad.h"

#include <memory>

struct KEngineDrawables {
    std::unique_ptr<KFontMaterial> VirtualFontMaterial;
    std::unique_ptr<KFontMaterial> ScreenFontMaterial;
    std::unique_ptr<KFontMaterial> GlyphMaterial;
    std::unique_ptr<KBackdropMaterial> BackdropMaterial;
    std::unique_ptr<KMaterial> FinalMaterial;
    std::unique_ptr<KGlyphSet> Glyphs;
    std::unique_ptr<KFont> HudFont;
    std::unique_ptr<KFont> MenuFont;
    std::unique_ptr<KFont> ConsoleFont;
    std::unique_ptr<KBackdrop> ConsoleBackdrop;
    std::unique_ptr<KRenderTarget> VirtualBackbuffer;
    std::unique_ptr<KScreenQuad> FinalQuad;
};
