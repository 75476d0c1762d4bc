/*
 * Supplies the scale and offset parameters that take text from layout units to the screen. The
 * mapping chosen at construction decides whether they come from the virtual backbuffer size or
 * from the application's interface mapping. Other parameter names, and all of them while there is
 * no application, go on to KMaterial. The backdrop's material answers the height scale alone.
 */
#include "render/text/KFontMaterial.h"

#include "core/KApplication.h"

KFontMaterial::KFontMaterial(Mapping mapping)
    : KFontMaterial("__Default_Font Shader", "__KILN_Default_HUD.fxo", mapping)
{
}

KFontMaterial::KFontMaterial(const char* shaderName, const char* shaderFile, Mapping mapping)
    : KMaterial(shaderName, shaderFile, "HUD"), Map(mapping)
{
}

std::unique_ptr<KFontMaterial> KFontMaterial::CreateGlyph()
{
    return std::unique_ptr<KFontMaterial>(
        new KFontMaterial("__Default_Glyph Shader", "__KILN_Default_Glyph.fxo", Mapping::Screen));
}

bool KFontMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName width("invHalfScreenWidth"), height("invHalfScreenHeight"), x("xOffset"),
        y("yOffset");
    KApplication* app = KApplication::Peek();
    const KNameId name = param.GetName();
    if (!app || (name != width && name != height && name != x && name != y))
        return KMaterial::FillParameter(param, passName, caller);
    // Zero is also the answer for both offsets in the Virtual mapping, which sets only the scales
    // below.
    float value = 0.0f;
    if (Map == Mapping::Virtual) {
        if (name == width)
            value = 2.0f / float(app->VirtualWidth);
        else if (name == height)
            value = 2.0f / float(app->VirtualHeight);
    } else {
        const KInterfaceMapping& ui = app->Interface;
        const bool offsets = Map == Mapping::Screen;
        // Screen and ScreenNoOffset share the scales and differ only in the bar offsets, which are
        // 0 for the latter.
        value = name == width ? ui.ScaleX : name == height ? ui.ScaleY : name == x ? (offsets ? ui.BarX : 0.0f)
                                                                                   : (offsets ? ui.BarY : 0.0f);
    }
    param.SetFloat(value);
    return true;
}

KBackdropMaterial::KBackdropMaterial() : KMaterial("__Console_Backdrop Shader", "__KILN_Console_Backdrop.fxo", "Backdrop") {}

bool KBackdropMaterial::FillParameter(KShaderParam& param, KNameId passName, KParamSource* caller)
{
    static const KFixedName height("invHalfScreenHeight");
    KApplication* app = KApplication::Peek();
    if (app && param.GetName() == height) {
        // The same scale as the Virtual mapping's, so a backdrop height in virtual pixels matches
        // text placed in them.
        param.SetFloat(2.0f / float(app->VirtualHeight));
        return true;
    }
    return KMaterial::FillParameter(param, passName, caller);
}
